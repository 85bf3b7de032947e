# SSH sessions. The e2e tests start their own sshd on 127.0.0.1 and their own keyring on a private
# D-Bus session bus; they skip on a developer machine that lacks them, and fail when CI=true.
tidewick_test(tst_sshcommandbuilder services/tst_sshcommandbuilder.cpp unit)
tidewick_test(tst_connectionhints services/tst_connectionhints.cpp unit)
tidewick_test(tst_ptysession services/tst_ptysession.cpp unit)
tidewick_test(tst_sessionrelay services/tst_sessionrelay.cpp unit)
tidewick_test(tst_askpassinstaller services/tst_askpassinstaller.cpp unit)
tidewick_test(tst_connectionprobe services/tst_connectionprobe.cpp unit)
tidewick_test(tst_keychainerror services/tst_keychainerror.cpp unit)
tidewick_test(tst_keychainservice services/tst_keychainservice.cpp e2e support/PrivateKeyring.h support/SshdFixture.h support/RecordingTerminalSurface.h support/RealComponent.h)
tidewick_test(tst_terminalsessionmodel app/tst_terminalsessionmodel.cpp unit support/RecordingTerminalSurface.h)
tidewick_test(tst_hintscanner app/tst_hintscanner.cpp unit)
tidewick_test(tst_proberunner app/tst_proberunner.cpp unit)
tidewick_test(tst_sshsession_e2e app/tst_sshsession_e2e.cpp e2e support/RecordingTerminalSurface.h support/SshdFixture.h support/RealComponent.h)
