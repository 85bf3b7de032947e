qt_add_executable(bench_exchange bench_exchange.cpp)
target_link_libraries(bench_exchange PRIVATE tidewickcore benchmark::benchmark)

# The largest promised backup through the real command line: time and peak memory of the process.
qt_add_executable(bench_import bench_import.cpp)
target_link_libraries(bench_import PRIVATE tidewickcore)
target_compile_definitions(bench_import PRIVATE TIDEWICK_BINARY="$<TARGET_FILE:tidewick>")
add_dependencies(bench_import tidewick)
