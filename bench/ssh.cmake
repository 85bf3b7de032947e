qt_add_executable(bench_pty bench_pty.cpp)
target_link_libraries(bench_pty PRIVATE tidewickcore)
