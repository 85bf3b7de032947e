# The main window: start-up, memory, search and scrolling with the benchmark inventory, beside Remmina.
qt_add_executable(window_harness window/window_harness.cpp support/BenchInventory.h)
target_link_libraries(window_harness PRIVATE tidewickcore tidewickcoreplugin)
target_include_directories(window_harness PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support)

set(TIDEWICK_BINARY $<TARGET_FILE:tidewick>)
configure_file(window/bench_window_peers.sh ${CMAKE_CURRENT_BINARY_DIR}/bench_window_peers.in @ONLY)
file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/bench_window_peers
    INPUT ${CMAKE_CURRENT_BINARY_DIR}/bench_window_peers.in
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
add_dependencies(window_harness tidewick)
