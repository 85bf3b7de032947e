# SSH sessions: the ssh command line, the keyring and its askpass helper, the pseudo-terminal
# process, failure hints, the reachability probe and the terminal session model.
pkg_check_modules(LIBSECRET REQUIRED IMPORTED_TARGET libsecret-1)

target_sources(tidewickcore PRIVATE
    models/TildeExpansion.cpp models/TildeExpansion.h

    services/AskPassInstaller.cpp services/AskPassInstaller.h
    services/ConnectionHints.cpp services/ConnectionHints.h
    services/ConnectionProbe.cpp services/ConnectionProbe.h
    services/KeychainError.cpp services/KeychainError.h
    services/KeychainService.cpp services/KeychainService.h
    services/PTYSession.cpp services/PTYSession.h
    services/SessionRelay.cpp services/SessionRelay.h
    services/SSHCommandBuilder.cpp services/SSHCommandBuilder.h
    services/SSHLaunchConfiguration.h

    app/HintScanner.cpp app/HintScanner.h
    app/ProbeRunner.cpp app/ProbeRunner.h
    app/TerminalSessionModel.cpp app/TerminalSessionModel.h
)

target_include_directories(tidewickcore PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/services)

target_link_libraries(tidewickcore PUBLIC PkgConfig::LIBSECRET Qt6::Concurrent)
