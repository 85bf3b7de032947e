# Application state and shell: the store of window state, settings, the terminal session model,
# the probe runner, the command line and the application object.
target_sources(tidewickcore PRIVATE
    app/AppearanceMode.h
    app/ApplicationArguments.cpp app/ApplicationArguments.h
    app/AppStore.cpp app/AppStore.h
    app/CommandLine.cpp app/CommandLine.h
    app/FirstFrameReport.cpp app/FirstFrameReport.h
    app/GroupSelection.cpp app/GroupSelection.h
    app/HintScanner.cpp app/HintScanner.h
    app/Preferences.cpp app/Preferences.h
    app/ProbeJob.cpp app/ProbeJob.h
    app/ProbeRunner.cpp app/ProbeRunner.h
    app/QuickFilter.h
    app/SettingsStore.cpp app/SettingsStore.h
    app/TagCount.h
    app/TerminalSessionModel.cpp app/TerminalSessionModel.h
    app/TerminalSurface.h
    app/StoreFailureBox.cpp app/StoreFailureBox.h
    app/TidewickApp.cpp app/TidewickApp.h
)
target_include_directories(tidewickcore PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(tidewickcore PUBLIC PkgConfig::GIO)
target_compile_definitions(tidewickcore PRIVATE TIDEWICK_VERSION="${PROJECT_VERSION}")
