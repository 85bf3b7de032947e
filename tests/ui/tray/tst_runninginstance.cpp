/*
 * Single-instance claiming with RunningInstance. A second claim fails while the first holds it,
 * and the holder gets exactly one activationRequested signal. A file already sitting at the socket
 * path does not stop a new claim.
 */
#include "RunningInstance.h"
#include "TestEnvironment.h"

// A second launch hands over to the first through the runtime folder's socket.
class TestRunningInstance : public QObject {
    Q_OBJECT

private slots:
    void aSecondLaunchWakesTheFirst()
    {
        TestEnvironment environment;
        RunningInstance first;
        QVERIFY(first.claim());
        QSignalSpy woken(&first, &RunningInstance::activationRequested);
        RunningInstance second;
        QVERIFY(!second.claim());
        // The wake-up is asynchronous, so the test waits up to five seconds for it.
        QVERIFY(woken.wait(5000));
        QCOMPARE(woken.size(), 1);
    }

    void aSocketLeftBehindIsTakenOver()
    {
        TestEnvironment environment;
        // An ordinary empty file at the socket path, standing in for one left behind.
        QFile stale(RunningInstance::defaultSocketPath());
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();
        RunningInstance instance;
        QVERIFY(instance.claim());
        RunningInstance later;
        // After taking over, the new holder blocks later claims as usual.
        QVERIFY(!later.claim());
    }
};

QTEST_MAIN(TestRunningInstance)
#include "tst_runninginstance.moc"
