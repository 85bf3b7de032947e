#include "FullListener.h"
#include "LocalListener.h"
#include "StoreFixture.h"
#include "TestEnvironment.h"
#include "app/AppStore.h"
#include "services/ProbeThreads.h"
#include "ui/sidebar/ProbeAllModel.h"

#include <QThreadPool>
#include <QtTest>

#include <algorithm>
#include <vector>

// "检测全部": every listed server probed, never more than the limit at once, progress to the
// end, and a stop that leaves nothing running.
class TestProbeAllModel : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_environment;
    std::unique_ptr<ModelContainer> m_container;
    std::unique_ptr<AppStore> m_store;
    std::unique_ptr<ProbeAllModel> m_model;

    // The server is inserted without saving; the store lists it only after pending events are
    // processed.
    Server *addServer(const QString &name, int port)
    {
        auto *server = new Server;
        server->setName(name);
        server->setHost(QStringLiteral("127.0.0.1"));
        server->setPort(port);
        m_container->mainContext()->insert(server);
        return server;
    }

private slots:
    void init()
    {
        m_environment = std::make_unique<TestEnvironment>();
        m_container = openStore(m_environment->path("store/Tidewick.sqlite"));
        QVERIFY(m_container);
        m_store = std::make_unique<AppStore>();
        m_store->observe(m_container->mainContext());
        m_model = std::make_unique<ProbeAllModel>();
        m_model->setStore(m_store.get());
        m_model->setContext(m_container->mainContext());
    }

    void cleanup()
    {
        m_model.reset();
        // Probes may still be running on the shared pool after the model is gone, so the wait
        // comes before the context they would write to is torn down.
        probeThreads()->waitForDone();
        m_store->observe(nullptr);
        m_store.reset();
        m_container.reset();
    }

    // Half of the servers listen, half are refused at once.
    void probesEveryServerWithinTheLimit_data()
    {
        QTest::addColumn<int>("servers");
        QTest::addRow("none") << 0;
        QTest::addRow("one") << 1;
        QTest::addRow("exactly the limit") << 16;
        QTest::addRow("more than twice the limit") << 40;
    }
    void probesEveryServerWithinTheLimit()
    {
        QFETCH(int, servers);
        LocalListener listening(true);
        LocalListener refusing(false);
        QList<Server *> added;
        for (int i = 0; i < servers; ++i)
            added << addServer(QStringLiteral("s%1").arg(i), i % 2 ? refusing.port() : listening.port());
        QCoreApplication::processEvents(); // the store lists them
        QCOMPARE(m_store->filteredServers().size(), servers);

        int mostUnderWay = 0;
        // Records the peak number of probes under way during the run.
        connect(m_model.get(), &ProbeAllModel::underWayChanged, this,
                [&] { mostUnderWay = std::max(mostUnderWay, m_model->underWay()); });
        QSignalSpy runningChanged(m_model.get(), &ProbeAllModel::isRunningChanged);
        m_model->trigger();
        // With no listed servers, trigger starts nothing: no isRunningChanged is emitted and the
        // label stays the same.
        if (servers == 0) {
            QVERIFY(!m_model->isRunning());
            QCOMPARE(runningChanged.count(), 0);
            QCOMPARE(m_model->actionText(), QStringLiteral("检测全部"));
            return;
        }
        QVERIFY(m_model->isRunning());
        QCOMPARE(m_model->actionText(), QStringLiteral("停止"));
        QCOMPARE(m_model->progressText(), QStringLiteral("正在检测 0/%1").arg(servers));
        // The spy is made before trigger, so the start's change is already counted. wait then
        // catches the later change to stopped.
        QVERIFY(runningChanged.wait(20000));
        QVERIFY(!m_model->isRunning());
        QCOMPARE(m_model->done(), servers);
        QCOMPARE(m_model->total(), servers);
        QCOMPARE(m_model->underWay(), 0);
        // The peak is the smaller of the server count and the limit; for example, 1 server gives
        // 1, and 40 servers give the limit.
        QCOMPARE(mostUnderWay, std::min(servers, int(ProbeAllModel::maximumUnderWay)));
        for (int i = 0; i < servers; ++i) {
            QVERIFY(added.at(i)->lastProbeAt());
            // Every probe records its time, but only accepted connections record a latency.
            QCOMPARE(added.at(i)->lastLatencyMs().has_value(), i % 2 == 0);
        }
        // The count is read from the file, so the probe results were saved.
        QCOMPARE(queryInteger(m_environment->path("store/Tidewick.sqlite"),
                              "SELECT COUNT(*) FROM servers WHERE lastProbeAt IS NOT NULL"),
                 servers);
    }

    void progressCountsToTheEnd()
    {
        LocalListener listening(true);
        for (int i = 0; i < 20; ++i)
            addServer(QStringLiteral("s%1").arg(i), listening.port());
        QCoreApplication::processEvents();
        QStringList texts;
        connect(m_model.get(), &ProbeAllModel::progressChanged, this,
                [&] { texts << m_model->progressText(); });
        QSignalSpy runningChanged(m_model.get(), &ProbeAllModel::isRunningChanged);
        m_model->start();
        QVERIFY(runningChanged.wait(20000));
        // Progress reaches 19/20 while the run is going, and the text is empty once it ends.
        QVERIFY(texts.contains(QStringLiteral("正在检测 19/20")));
        QCOMPARE(m_model->done(), 20);
        QCOMPARE(m_model->progressText(), QString());
    }

    // Only the servers the filters leave in the list.
    void onlyListedServersAreProbed()
    {
        LocalListener listening(true);
        Server *listed = addServer(QStringLiteral("web-1"), listening.port());
        Server *hidden = addServer(QStringLiteral("db-1"), listening.port());
        m_store->setSearchText(QStringLiteral("web"));
        QCoreApplication::processEvents();
        QSignalSpy runningChanged(m_model.get(), &ProbeAllModel::isRunningChanged);
        m_model->start();
        // total is fixed at start from the list as filtered, so the hidden server is not counted.
        QCOMPARE(m_model->total(), 1);
        QVERIFY(runningChanged.wait(20000));
        QVERIFY(listed->lastProbeAt());
        QVERIFY(!hidden->lastProbeAt());
    }

    // Every probe waits on a full queue until stopped: the probes under way end at once without a
    // result (a probe left running would hold its thread for its whole 4-second timeout), none
    // starts after, and the count stays where it was.
    void stopEndsEveryProbe()
    {
        FullListener full;
        QVERIFY(full.port() != 0);
        QList<Server *> added;
        for (int i = 0; i < 40; ++i)
            added << addServer(QStringLiteral("s%1").arg(i), full.port());
        QCoreApplication::processEvents();
        m_model->start();
        // Right after start, exactly the limit is under way and the other servers wait their turn.
        QCOMPARE(m_model->underWay(), int(ProbeAllModel::maximumUnderWay));
        // The stop waits until probe threads are really active, so it meets probes that are
        // running.
        QTRY_VERIFY(probeThreads()->activeThreadCount() > 0);
        QSignalSpy progress(m_model.get(), &ProbeAllModel::progressChanged);
        m_model->trigger();
        QVERIFY(!m_model->isRunning());
        QCOMPARE(m_model->underWay(), 0);
        QCOMPARE(m_model->actionText(), QStringLiteral("检测全部"));
        // The threads must finish within 3 seconds, less than the probe's 4-second timeout.
        QTRY_COMPARE_WITH_TIMEOUT(probeThreads()->activeThreadCount(), 0, 3000);
        const int progressAtStop = progress.count();
        // Progress queued by probes that were ending must not arrive after the stop.
        QCoreApplication::processEvents();
        QCOMPARE(progress.count(), progressAtStop);
        QCOMPARE(m_model->done(), 0);
        QVERIFY(std::none_of(added.cbegin(), added.cend(),
                             [](const Server *server) { return server->lastProbeAt(); }));
    }
};

QTEST_GUILESS_MAIN(TestProbeAllModel)
#include "tst_probeallmodel.moc"
