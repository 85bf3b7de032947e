# Stateless services: the ssh command line, keyring and askpass helper, pseudo-terminal, failure
# hints, the reachability probe, backups and the ~/.ssh/config import.
pkg_check_modules(LIBSECRET REQUIRED IMPORTED_TARGET libsecret-1)

target_sources(tidewickcore PRIVATE
    services/AskPassInstaller.cpp services/AskPassInstaller.h
    services/AtomicFileWriter.cpp services/AtomicFileWriter.h
    services/BackupImportRun.cpp services/BackupImportRun.h
    services/BackupService.cpp services/BackupService.h
    services/BackupStreamReader.cpp services/BackupStreamReader.h
    services/BannerProbe.cpp services/BannerProbe.h
    services/ConnectionHints.cpp services/ConnectionHints.h
    services/ConnectionProbe.cpp services/ConnectionProbe.h
    services/FlatSessionReader.cpp services/FlatSessionReader.h
    services/KeychainError.cpp services/KeychainError.h
    services/Keyring.h
    services/ProbeCancellation.cpp services/ProbeCancellation.h
    services/ProbeThreads.cpp services/ProbeThreads.h
    services/PTYSession.cpp services/PTYSession.h
    services/RegularFile.cpp services/RegularFile.h
    services/SecretServiceKeyring.cpp services/SecretServiceKeyring.h
    services/ServerFieldRules.cpp services/ServerFieldRules.h
    services/ServerProbe.cpp services/ServerProbe.h
    services/SessionRelay.cpp services/SessionRelay.h
    services/SSHCommandBuilder.cpp services/SSHCommandBuilder.h
    services/SSHConfigImporter.cpp services/SSHConfigImporter.h
    services/SSHConfigResolver.cpp services/SSHConfigResolver.h
    services/SSHImportPlan.cpp
    services/SSHLaunchConfiguration.h
)
target_link_libraries(tidewickcore PUBLIC PkgConfig::LIBSECRET Qt6::Concurrent)
