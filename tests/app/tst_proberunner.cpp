/*
 * Tests ProbeRunner against local listeners. Each test opens a fresh store in a throwaway
 * environment, adds servers to the store's main context, starts a probe and waits on the runner's
 * finished signal. It then checks the server's stored probe time and latency, its connection state
 * and the toast held by the AppStore. init gives the runner its store and context before any test
 * calls probe, and cleanup destroys the runner, the store and the container in that order.
 */
#include "LocalListener.h"
#include "StoreFixture.h"
#include "TestEnvironment.h"
#include "app/AppStore.h"
#include "app/ProbeRunner.h"

#include <QtTest>

// The detail pane's probe: one at a time, result stored on the server it started for, toasts.
class TestProbeRunner : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestEnvironment> m_environment;
    std::unique_ptr<ModelContainer> m_container;
    ModelContext *m_context = nullptr;
    std::unique_ptr<AppStore> m_store;
    std::unique_ptr<ProbeRunner> m_runner;

    // The server is inserted into the shared context but not saved here. Whether the probe's
    // result reaches the database is checked separately by the SQL count in
    // successStoresLatencyAndToasts.
    Server *addServer(const QString &host, int port)
    {
        auto *server = new Server;
        server->setHost(host);
        server->setPort(port);
        m_context->insert(server);
        return server;
    }

private slots:
    void init()
    {
        m_environment = std::make_unique<TestEnvironment>();
        m_container = openStore(m_environment->path("store/Tidewick.sqlite"));
        QVERIFY(m_container);
        m_context = m_container->mainContext();
        m_store = std::make_unique<AppStore>();
        m_runner = std::make_unique<ProbeRunner>();
        m_runner->setStore(m_store.get());
        m_runner->setContext(m_context);
    }

    // The runner was handed the store and the context as raw pointers, so it goes first. The
    // container, which owns the context, goes last.
    void cleanup()
    {
        m_runner.reset();
        m_store.reset();
        m_container.reset();
    }

    void successStoresLatencyAndToasts()
    {
        LocalListener listener(true);
        Server *server = addServer("127.0.0.1", listener.port());
        QSignalSpy finished(m_runner.get(), &ProbeRunner::finished);
        m_runner->probe(server);
        // isProbing is already true when probe returns, so the probe runs in the background and
        // finished arrives from the event loop inside wait.
        QVERIFY(m_runner->isProbing());
        QVERIFY(finished.wait(10000));
        QVERIFY(!m_runner->isProbing());
        QVERIFY(server->lastProbeAt());
        QVERIFY(server->lastLatencyMs());
        QCOMPARE(m_store->toast().value_or(QString()),
                 QStringLiteral("已连通 · %1 ms").arg(*server->lastLatencyMs()));
        // Reads the database file directly: one row with a probe time shows the result was saved,
        // not only set on the object.
        QCOMPARE(queryInteger(m_environment->path("store/Tidewick.sqlite"),
                              "SELECT COUNT(*) FROM servers WHERE lastProbeAt IS NOT NULL"),
                 1);
    }

    void failureClearsEarlierLatency_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("refusedPort");
        QTest::addRow("closed port") << "127.0.0.1" << true;
        // A name under .invalid never resolves, so this row fails at lookup rather than at
        // connect. The port is then 2222, and that number only appears in the toast.
        QTest::addRow("name that does not resolve") << QString(70, QLatin1Char('x')) + ".invalid" << false;
    }
    void failureClearsEarlierLatency()
    {
        QFETCH(QString, host);
        QFETCH(bool, refusedPort);
        // In the closed-port row the port comes from this listener constructed with false. In the
        // unresolvable-name row the listener is unused.
        LocalListener bound(false);
        const int port = refusedPort ? bound.port() : 2222;
        Server *server = addServer(host, port);
        // The seeded probe time and latency let the test show that a failure clears the latency
        // and moves the probe time forward.
        server->setLastProbeAt(utc("2026-01-01T00:00:00.000Z"));
        server->setLastLatencyMs(12);
        QSignalSpy finished(m_runner.get(), &ProbeRunner::finished);
        m_runner->probe(server);
        QVERIFY(finished.wait(10000));
        QVERIFY(!server->lastLatencyMs());
        QVERIFY(*server->lastProbeAt() > utc("2026-01-01T00:00:00.000Z"));
        QCOMPARE(server->connectionState(), ConnectionState::offline);
        QCOMPARE(m_store->toast().value_or(QString()),
                 QStringLiteral("无法连接到 %1:%2").arg(host).arg(port));
    }

    void secondRequestWhileRunningIsIgnored()
    {
        LocalListener listener(true);
        LocalListener bound(false);
        Server *first = addServer("127.0.0.1", listener.port());
        Server *second = addServer("127.0.0.1", bound.port());
        QSignalSpy finished(m_runner.get(), &ProbeRunner::finished);
        m_runner->probe(first);
        m_runner->probe(second); // the view moved on while the first probe runs
        QVERIFY(finished.wait(10000));
        // A further 300 ms without a second finished shows the second request was dropped rather
        // than queued.
        QVERIFY(!finished.wait(300));
        QCOMPARE(finished.count(), 1);
        QVERIFY(first->lastLatencyMs());
        // The second server never got a probe time, so its probe never ran.
        QVERIFY(!second->lastProbeAt());
    }

    // The view moved on to another server: the first probe still stores its result, and the new
    // server's probe runs beside it.
    void probeOfTheNextServerAfterMovingOn()
    {
        LocalListener listener(true);
        LocalListener bound(false);
        Server *first = addServer("127.0.0.1", listener.port());
        Server *second = addServer("127.0.0.1", bound.port());
        QSignalSpy finished(m_runner.get(), &ProbeRunner::finished);
        m_runner->probe(first);
        // moveOn leaves the first probe running but clears isProbing, so the next probe call is
        // accepted instead of ignored as in secondRequestWhileRunningIsIgnored.
        m_runner->moveOn();
        QVERIFY(!m_runner->isProbing());
        m_runner->probe(second);
        QVERIFY(m_runner->isProbing());
        // Both probes report finished. The first reaches a listening port and stores a latency;
        // the second reaches a refusing one and stores only the time.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 10000);
        QVERIFY(!m_runner->isProbing());
        QVERIFY(first->lastLatencyMs());
        QVERIFY(second->lastProbeAt());
        QVERIFY(!second->lastLatencyMs());
    }
};

QTEST_GUILESS_MAIN(TestProbeRunner)
#include "tst_proberunner.moc"
