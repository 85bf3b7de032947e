/*
 * Checks the record types the app stores: servers, groups, tags and session records. Each test
 * builds records directly, sets raw text, values or links between them, and compares what the
 * getters, change signals and inverse lists report. Raw enum text is read strictly, so any text
 * that is not an exact known value falls back to a default. Jump-host links are walked with a hop
 * limit and stop at cycles. Links between records are kept on both sides, even when one side is
 * destroyed, and times come from a TestClock so stamps can be compared exactly.
 */
#include "TestClock.h"
#include "models/AuthMode.h"
#include "models/Server.h"
#include "models/ServerEnvironment.h"
#include "models/ServerGroup.h"
#include "models/SessionEndReason.h"
#include "models/SessionRecord.h"
#include "models/Tag.h"

#include <QSignalSpy>

#include <QtTest>
#include <map>

class TestRecords : public QObject {
    Q_OBJECT

private slots:
    // The defaults a fresh Server and SessionRecord carry. The last check shows that each
    // construction mints its own id, so two default-built servers get different ids.
    void newServerHasTheDocumentedDefaults()
    {
        Server server;
        QVERIFY(!server.id().isNull());
        QCOMPARE(server.port(), 22);
        QCOMPARE(server.environmentRaw(), QStringLiteral("dev"));
        QCOMPARE(server.authModeRaw(), QStringLiteral("keyAgent"));
        QVERIFY(!server.privateKeyPath() && !server.expiryDate() && !server.lastProbeAt());
        // On a new record both stamps are equal, even with no TestClock installed.
        QCOMPARE(server.createdAt(), server.updatedAt());
        QVERIFY(server.tags().isEmpty());
        QCOMPARE(SessionRecord().endReasonRaw(), QStringLiteral("exited"));
        QVERIFY(Server().id() != server.id());
    }

    // Records are stamped with the app's clock, in UTC.
    void newRecordsTakeTheirTimesFromTheClock()
    {
        // Installing the TestClock before constructing the records fixes Clock::current(), so the
        // stamps can be compared to now() exactly. With the system clock the comparison would
        // race.
        TestClock clock(QDateTime(QDate(2025, 6, 1), QTime(8, 30), Qt::UTC));
        const Server server;
        QCOMPARE(server.createdAt(), clock.now());
        QCOMPARE(server.updatedAt(), clock.now());
        QCOMPARE(server.createdAt().timeSpec(), Qt::UTC);
        // Advancing 90 s between the two records shows that each record reads the clock when it is
        // built. The session starts at 08:31:30, not at the server's 08:30.
        clock.advance(std::chrono::seconds(90));
        const SessionRecord session;
        QCOMPARE(session.startedAt(), clock.now());
        QCOMPARE(session.startedAt().timeSpec(), Qt::UTC);
    }

    void environmentReadsRawValues_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<ServerEnvironment>("expected");
        QTest::addRow("prod") << "prod" << ServerEnvironment::production;
        QTest::addRow("stage") << "stage" << ServerEnvironment::staging;
        QTest::addRow("dev") << "dev" << ServerEnvironment::development;
        QTest::addRow("infra") << "infra" << ServerEnvironment::infrastructure;
        // Matching is exact. The long spelling "production", the uppercase "PROD" and the empty
        // string all read as development rather than failing.
        QTest::addRow("unknown reads as development") << "production" << ServerEnvironment::development;
        QTest::addRow("other case reads as development") << "PROD" << ServerEnvironment::development;
        QTest::addRow("empty reads as development") << "" << ServerEnvironment::development;
    }
    void environmentReadsRawValues()
    {
        QFETCH(QString, raw);
        QFETCH(ServerEnvironment, expected);
        Server server;
        server.setEnvironmentRaw(raw);
        QCOMPARE(server.environment(), expected);
    }

    // setEnvironment stores the short raw code ("infra"), which is the inverse of the reading
    // tested above. The label helpers are free functions over the enum, not members of Server.
    void environmentSetterWritesTheRawValue()
    {
        Server server;
        server.setEnvironment(ServerEnvironment::infrastructure);
        QCOMPARE(server.environmentRaw(), QStringLiteral("infra"));
        QCOMPARE(fullLabel(ServerEnvironment::production), QStringLiteral("生产环境"));
        QCOMPARE(shortLabel(ServerEnvironment::staging), QStringLiteral("测试"));
    }

    void authModeIsPasswordOnlyForTheExactText_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<AuthMode>("expected");
        QTest::addRow("password") << "password" << AuthMode::password;
        QTest::addRow("keyAgent") << "keyAgent" << AuthMode::keyAgent;
        // Only the exact text "password" selects password auth. A capitalised variant or empty
        // text falls back to keyAgent.
        QTest::addRow("other case") << "Password" << AuthMode::keyAgent;
        QTest::addRow("empty") << "" << AuthMode::keyAgent;
    }
    void authModeIsPasswordOnlyForTheExactText()
    {
        QFETCH(QString, raw);
        QFETCH(AuthMode, expected);
        Server server;
        server.setAuthModeRaw(raw);
        QCOMPARE(server.authMode(), expected);
    }

    void endReasonFallsBackToInterrupted_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<SessionEndReason>("expected");
        QTest::addRow("exited") << "exited" << SessionEndReason::exited;
        QTest::addRow("userClosed") << "userClosed" << SessionEndReason::userClosed;
        QTest::addRow("appQuit") << "appQuit" << SessionEndReason::appQuit;
        // Unlike environment and auth mode, the fallback here is interrupted, not the "exited"
        // that a new record carries by default.
        QTest::addRow("empty") << "" << SessionEndReason::interrupted;
        QTest::addRow("unknown") << "crashed" << SessionEndReason::interrupted;
    }
    void endReasonFallsBackToInterrupted()
    {
        QFETCH(QString, raw);
        QFETCH(SessionEndReason, expected);
        SessionRecord record;
        record.setEndReasonRaw(raw);
        QCOMPARE(record.endReason(), expected);
    }

    void reachabilityFollowsTheLastProbe_data()
    {
        QTest::addColumn<bool>("probed");
        QTest::addColumn<QVariant>("latency");
        QTest::addColumn<ConnectionState>("state");
        QTest::addColumn<QString>("latencyText");
        // Without lastProbeAt the state is unknown, even if a latency is stored. A probe with no
        // latency is offline. Latencies up to 300 ms are online and 301 ms is a warning, so the
        // boundary at 300 is inclusive.
        QTest::addRow("never probed") << false << QVariant() << ConnectionState::unknown << "未检测";
        QTest::addRow("never probed, stray latency")
            << false << QVariant(12) << ConnectionState::unknown << "未检测";
        QTest::addRow("probe failed") << true << QVariant() << ConnectionState::offline << "不可达";
        QTest::addRow("0 ms") << true << QVariant(0) << ConnectionState::online << "0 ms";
        QTest::addRow("300 ms is online") << true << QVariant(300) << ConnectionState::online << "300 ms";
        QTest::addRow("301 ms is a warning") << true << QVariant(301) << ConnectionState::warning << "301 ms";
    }
    void reachabilityFollowsTheLastProbe()
    {
        QFETCH(bool, probed);
        QFETCH(QVariant, latency);
        QFETCH(ConnectionState, state);
        QFETCH(QString, latencyText);
        Server server;
        // The latency is set only when the row has one, so an invalid QVariant stands for a probe
        // that recorded no latency.
        if (probed)
            server.setLastProbeAt(QDateTime::currentDateTimeUtc());
        if (latency.isValid())
            server.setLastLatencyMs(latency.toLongLong());
        QCOMPARE(server.connectionState(), state);
        QCOMPARE(server.latencyText(), latencyText);
    }

    void hostLineOmitsOnlyPort22_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<qint64>("port");
        QTest::addColumn<QString>("expected");
        // hostLine leaves out the port only when it is 22, even for an empty host. Port 0 is shown
        // like any other port.
        QTest::addRow("default port") << "db.example.com" << qint64(22) << "db.example.com";
        QTest::addRow("empty host, default port") << "" << qint64(22) << "";
        QTest::addRow("other port") << "10.0.0.5" << qint64(2222) << "10.0.0.5:2222";
        QTest::addRow("port 0") << "h" << qint64(0) << "h:0";
    }
    void hostLineOmitsOnlyPort22()
    {
        QFETCH(QString, host);
        QFETCH(qint64, port);
        QFETCH(QString, expected);
        Server server;
        server.setHost(host);
        server.setPort(port);
        QCOMPARE(server.hostLine(), expected);
    }

    // Setters compare before they emit. Setting the same name again, clearing an already empty
    // latency, or setting port 22 again emits nothing, while each real change emits once. setPort
    // also drives hostLineChanged.
    void anEqualValueSignalsNothing()
    {
        Server server;
        server.setName(QStringLiteral("网关"));
        QSignalSpy name(&server, &Server::nameChanged);
        QSignalSpy latency(&server, &Server::lastLatencyMsChanged);
        QSignalSpy hostLine(&server, &Server::hostLineChanged);
        server.setName(QStringLiteral("网关"));
        server.setLastLatencyMs(std::nullopt);
        server.setPort(22);
        QCOMPARE(name.size() + latency.size() + hostLine.size(), 0);

        server.setName(QStringLiteral("网关-2"));
        server.setLastLatencyMs(40);
        server.setPort(2200);
        QCOMPARE(name.size(), 1);
        QCOMPARE(latency.size(), 1);
        QCOMPARE(hostLine.size(), 1);
    }

    // links: "a>b" means a jumps through b. Servers are a..g; the chain is of a, names first hop first.
    void jumpChain_data()
    {
        QTest::addColumn<QStringList>("links");
        QTest::addColumn<QString>("chain");
        // The walk lists at most five names and stops at a server already met. With "a>b", "b>c",
        // "c>b" it visits b, then c, and c's link back to b ends it, giving "cb". With six links,
        // g is dropped.
        QTest::addRow("no jump host") << QStringList{} << "";
        QTest::addRow("one hop") << QStringList{"a>b"} << "b";
        QTest::addRow("three hops, first hop at the front") << QStringList{"a>b", "b>c", "c>d"} << "dcb";
        QTest::addRow("five hops") << QStringList{"a>b", "b>c", "c>d", "d>e", "e>f"} << "fedcb";
        QTest::addRow("beyond five hops stops")
            << QStringList{"a>b", "b>c", "c>d", "d>e", "e>f", "f>g"} << "fedcb";
        QTest::addRow("back to the server itself") << QStringList{"a>b", "b>a"} << "b";
        QTest::addRow("cycle further on") << QStringList{"a>b", "b>c", "c>b"} << "cb";
    }
    void jumpChain()
    {
        QFETCH(QStringList, links);
        QFETCH(QString, chain);
        // std::map keeps each Server at a fixed address as entries are added, so the pointers
        // passed to setJumpServer stay valid until the map is destroyed at the end of the test.
        std::map<QChar, Server> servers;
        for (char name = 'a'; name <= 'g'; ++name)
            servers[QLatin1Char(name)].setName(QString(QLatin1Char(name)));
        // at(0) and at(2) pick the names on either side of the '>' in a three-character link such
        // as "a>b".
        for (const QString &link : std::as_const(links))
            servers[link.at(0)].setJumpServer(&servers[link.at(2)]);
        QString names;
        for (const Server *hop : servers['a'].jumpChain())
            names += hop->name();
        QCOMPARE(names, chain);
    }

    // A candidate is refused if it is a itself, if a already lies on its chain, or if its chain is
    // caught in a cycle. It is also refused if the resulting chain would exceed five hops: b
    // through e is four hops and allowed, while b through g is six and refused.
    void canJumpThrough_data()
    {
        QTest::addColumn<QStringList>("links");
        QTest::addColumn<QChar>("candidate");
        QTest::addColumn<bool>("allowed");
        QTest::addRow("another server") << QStringList{} << QChar('b') << true;
        QTest::addRow("itself") << QStringList{} << QChar('a') << false;
        QTest::addRow("a server that jumps through it") << QStringList{"b>a"} << QChar('b') << false;
        QTest::addRow("a server whose chain passes through it")
            << QStringList{"c>b", "b>a"} << QChar('c') << false;
        QTest::addRow("a chain of four more hops") << QStringList{"b>c", "c>d", "d>e"} << QChar('b') << true;
        QTest::addRow("a chain that would be six hops")
            << QStringList{"b>c", "c>d", "d>e", "e>f", "f>g"} << QChar('b') << false;
        QTest::addRow("a candidate caught in a cycle of its own")
            << QStringList{"b>c", "c>b"} << QChar('b') << false;
    }
    void canJumpThrough()
    {
        QFETCH(QStringList, links);
        QFETCH(QChar, candidate);
        QFETCH(bool, allowed);
        std::map<QChar, Server> servers;
        for (char name = 'a'; name <= 'g'; ++name)
            servers[QLatin1Char(name)];
        for (const QString &link : std::as_const(links))
            servers[link.at(0)].setJumpServer(&servers[link.at(2)]);
        QCOMPARE(servers['a'].canJumpThrough(&servers[candidate]), allowed);
        // A null candidate is accepted in every row, whatever links exist.
        QVERIFY(servers['a'].canJumpThrough(nullptr));
    }

    // Setting the same jump server twice emits jumpServerChanged and sshCommandChanged only once.
    // When the jump server is destroyed at the end of the inner scope, server's pointer is cleared
    // and jumpChain comes back empty.
    void jumpServerSignalsAndClearsWhenItGoes()
    {
        Server server;
        QSignalSpy changed(&server, &Server::jumpServerChanged);
        QSignalSpy command(&server, &Server::sshCommandChanged);
        {
            Server jump;
            server.setJumpServer(&jump);
            server.setJumpServer(&jump);
            QCOMPARE(changed.size(), 1);
            QCOMPARE(command.size(), 1);
        }
        QVERIFY(!server.jumpServer());
        QVERIFY(server.jumpChain().isEmpty());
    }

    // Links are two-sided: setGroup, setTags and setServer also update the list on the group, tag
    // or server. setTags drops the repeated web and keeps first-seen order. Removing a link or
    // setting null takes the server out of the other side and leaves other links, such as db,
    // untouched.
    void relationshipsKeepTheirInverses()
    {
        ServerGroup group(QUuid::createUuid(), QStringLiteral("生产环境"), 0, QStringLiteral("#FF6B5E"));
        Tag web(QUuid::createUuid(), QStringLiteral("web"));
        Tag db(QUuid::createUuid(), QStringLiteral("db"));
        Server server;
        server.setGroup(&group);
        server.setTags({&web, &db, &web});
        QCOMPARE(server.tags(), (QList<Tag *>{&web, &db}));
        QCOMPARE(group.servers(), QList<Server *>{&server});
        QCOMPARE(web.servers(), QList<Server *>{&server});

        server.removeTag(&web);
        server.setGroup(nullptr);
        QVERIFY(web.servers().isEmpty());
        QVERIFY(group.servers().isEmpty());
        QCOMPARE(db.servers(), QList<Server *>{&server});

        SessionRecord session;
        session.setServer(&server);
        QCOMPARE(server.sessions(), QList<SessionRecord *>{&session});
        session.setServer(nullptr);
        QVERIFY(server.sessions().isEmpty());
    }

    void destroyingOneSideClearsTheOther()
    {
        // The other sides live on the heap so they outlive the Server in the inner scope. Once it
        // is destroyed, none of them refers to it any more. Nothing owns them, so they are deleted
        // by hand at the end.
        auto *group = new ServerGroup;
        auto *tag = new Tag;
        auto *session = new SessionRecord;
        {
            Server server;
            server.setGroup(group);
            server.addTag(tag);
            session->setServer(&server);
        }
        QVERIFY(group->servers().isEmpty());
        QVERIFY(tag->servers().isEmpty());
        QCOMPARE(session->server(), nullptr);
        delete group;
        delete tag;
        delete session;
    }
};

QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
