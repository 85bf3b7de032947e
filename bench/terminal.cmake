qt_add_executable(bench_terminal_emulation terminal/bench_terminal_emulation.cpp terminal/TerminalBenchData.h)
target_link_libraries(bench_terminal_emulation PRIVATE tidewickcore benchmark::benchmark)

# The view on a pseudo-terminal, for comparisons with real terminals (run by bench_terminal_peers).
qt_add_executable(terminal_harness
    terminal/terminal_harness.cpp
    terminal/TerminalHarness.cpp terminal/TerminalHarness.h
    terminal/TerminalBenchData.h
)
target_link_libraries(terminal_harness PRIVATE tidewickcore util)

qt_add_executable(terminal_benchdata terminal/terminal_benchdata.cpp terminal/TerminalBenchData.h)
target_link_libraries(terminal_benchdata PRIVATE Qt6::Core)

configure_file(terminal/bench_terminal_peers.sh ${CMAKE_CURRENT_BINARY_DIR}/bench_terminal_peers @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The view's pictures beside xterm's for the same input (run by hand: build/bench/terminal_pictures).
configure_file(terminal/terminal_pictures.sh ${CMAKE_CURRENT_BINARY_DIR}/terminal_pictures @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
