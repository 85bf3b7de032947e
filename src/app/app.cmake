# Application state and shell: the store of window state, settings, the terminal session model,
# the probe runner, the command line, the application object and the hand-over from a second
# launch (a local socket).
find_package(Qt6 REQUIRED COMPONENTS Network)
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
    app/RunningInstance.cpp app/RunningInstance.h
    app/QuickFilter.h
    app/SettingsStore.cpp app/SettingsStore.h
    app/TagCount.h
    app/TerminalSessionModel.cpp app/TerminalSessionModel.h
    app/TerminalSurface.h
    app/StoreFailureBox.cpp app/StoreFailureBox.h
    app/TidewickApp.cpp app/TidewickApp.h
)
target_link_libraries(tidewickcore PUBLIC PkgConfig::GIO Qt6::Network)
target_compile_definitions(tidewickcore PRIVATE TIDEWICK_VERSION="${PROJECT_VERSION}")
