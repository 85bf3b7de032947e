# The detail, terminal pane, palette, editor and settings views: their models alone (Google
# Benchmark), and the real window under Xvfb (views_harness, run by bench_views).
qt_add_executable(bench_views_models views/bench_views_models.cpp views/MarkdownSample.h)
target_link_libraries(bench_views_models PRIVATE tidewickcore benchmark::benchmark)
target_include_directories(bench_views_models PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support)

qt_add_executable(views_harness
    views/views_harness.cpp views/ViewBenches.h views/FrameClock.h views/MarkdownSample.h
    views/DetailBench.cpp views/PaletteBench.cpp views/TerminalBench.cpp views/ExchangeBench.cpp
    views/TerminalWindowsBench.cpp support/ResidentMemory.h
)
target_link_libraries(views_harness PRIVATE tidewickcore tidewickcoreplugin Qt6::Test)
target_include_directories(views_harness PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support
    ${PROJECT_SOURCE_DIR}/tests/support)
# The window fixture can save pictures; the harness takes none.
target_compile_definitions(views_harness PRIVATE TIDEWICK_SCREENSHOT_DIR="${CMAKE_CURRENT_BINARY_DIR}/screenshots")

configure_file(views/bench_views.sh ${CMAKE_CURRENT_BINARY_DIR}/bench_views @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
