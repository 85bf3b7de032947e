# Backups and the ~/.ssh/config import.
tidewick_test(tst_backupformat services/tst_backupformat.cpp unit)
tidewick_test(tst_backupservice services/tst_backupservice.cpp unit services/StoreDump.h)
tidewick_test(tst_sshconfigimporter services/tst_sshconfigimporter.cpp unit services/StoreDump.h)
tidewick_test(tst_commandline services/tst_commandline.cpp e2e)
target_compile_definitions(tst_commandline PRIVATE TIDEWICK_BINARY="$<TARGET_FILE:tidewick>")
add_dependencies(tst_commandline tidewick)

# The fuzz targets need clang: they are built in a folder of their own, replay their kept crashing
# inputs and then fuzz for 30 seconds each.
set(fuzz_build ${CMAKE_BINARY_DIR}/fuzz)
add_test(NAME fuzz_build COMMAND ${CMAKE_SOURCE_DIR}/fuzz/fuzz.sh build ${fuzz_build})
set_tests_properties(fuzz_build PROPERTIES LABELS fuzz FIXTURES_SETUP fuzzers TIMEOUT 1800)
foreach(fuzzer IN ITEMS fuzz_backup_decode fuzz_sshconfig_parse)
    add_test(NAME ${fuzzer} COMMAND ${CMAKE_SOURCE_DIR}/fuzz/fuzz.sh run ${fuzz_build} ${fuzzer} 30)
    set_tests_properties(${fuzzer} PROPERTIES LABELS fuzz FIXTURES_REQUIRED fuzzers TIMEOUT 300)
endforeach()
