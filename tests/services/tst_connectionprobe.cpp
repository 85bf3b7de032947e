#include "LocalListener.h"
#include "services/ConnectionProbe.h"

#include <QtTest>

// The timed TCP connect, against listeners on 127.0.0.1 only.
class TestConnectionProbe : public QObject {
    Q_OBJECT

private slots:
    void openPortAnswers()
    {
        LocalListener listener(true);
        QVERIFY(listener.port() > 0);
        const auto latency = ConnectionProbe::connectLatency("127.0.0.1", listener.port(), 4);
        QVERIFY(latency);
        QVERIFY(*latency >= 0 && *latency < 4000);
    }

    void closedPortFails()
    {
        LocalListener bound(false);
        QVERIFY(bound.port() > 0);
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!ConnectionProbe::connectLatency("127.0.0.1", bound.port(), 4));
        QVERIFY(timer.elapsed() < 3000); // refused, not timed out
    }

    void unresolvableNameFails()
    {
        // A label longer than 63 characters cannot be put in a DNS query: resolution fails locally.
        const QString host = QString(70, QLatin1Char('x')) + QStringLiteral(".invalid");
        QVERIFY(!ConnectionProbe::connectLatency(host, 22, 4));
    }

    void asynchronousResult()
    {
        LocalListener listener(true);
        QFuture<std::optional<qint64>> future = ConnectionProbe::latency("127.0.0.1", listener.port(), 4);
        future.waitForFinished();
        QVERIFY(future.result().has_value());
    }
};

QTEST_GUILESS_MAIN(TestConnectionProbe)
#include "tst_connectionprobe.moc"
