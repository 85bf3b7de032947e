/*
 * Checks the texts ServerDetailModel derives from a Server and from its group, jump host and
 * session records, in several server states. It also checks that each text's notify signal fires
 * whenever anything it is made from changes, including the clock. A TestClock fixed at noon drives
 * relative dates, and MinuteClock::shared() is ticked in init so it reads that time. init builds a
 * bare named server, a jump host and two groups; fill() sets every field; cleanup tears them down.
 * Properties are read by name through QObject::property, and their notify signals are found
 * through the meta-object, so a table row only needs a property name.
 */
#include "TestClock.h"
#include "models/Server.h"
#include "models/ServerGroup.h"
#include "models/SessionRecord.h"
#include "ui/components/MinuteClock.h"
#include "ui/detail/ServerDetailModel.h"

#include <QMetaProperty>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

using Change = std::function<void()>;
// Lets a std::function be stored in a QTest data column.
Q_DECLARE_METATYPE(Change)

namespace {

// The fixed instant the test clock starts at. "Yesterday", expiry and session ages are all
// measured from it.
const QDateTime now(QDate(2026, 3, 15), QTime(12, 0));

// Finds the property's notify signal by name, so it relies on every property under test declaring
// a NOTIFY signal.
QSignalSpy notifications(ServerDetailModel &model, const char *property)
{
    const QMetaProperty meta = model.metaObject()->property(model.metaObject()->indexOfProperty(property));
    return QSignalSpy(&model, meta.notifySignal());
}

} // namespace

// The detail's texts for servers in a few states, and that every text follows the change of
// anything it is made from (a text that misses one stays behind on screen).
class TestServerDetailModel : public QObject {
    Q_OBJECT

    std::unique_ptr<TestClock> m_clock;
    // Fixture objects are rebuilt in init and destroyed in cleanup, so no change made in one test
    // reaches the next.
    std::unique_ptr<Server> m_server;
    std::unique_ptr<Server> m_hop;
    std::unique_ptr<ServerGroup> m_group;
    std::unique_ptr<ServerGroup> m_otherGroup;
    // Each session is given m_server through setServer. sessionAddedNotifies shows the model
    // picking up a session added after it was handed the server.
    std::vector<std::unique_ptr<SessionRecord>> m_sessions;

    // day counts back from now; 0 means a session started at now itself.
    void addSession(int day)
    {
        m_sessions.push_back(std::make_unique<SessionRecord>());
        m_sessions.back()->setStartedAt(now.addDays(-day));
        m_sessions.back()->setServer(m_server.get());
    }

    // Everything given: probed and answered quickly, a password, a group, a jump host.
    void fill()
    {
        m_server->setOwner(QStringLiteral("王工"));
        m_server->setDomain(QStringLiteral("db01.example.com"));
        m_server->setRegion(QStringLiteral("华东 2"));
        m_server->setOsVersion(QStringLiteral("Ubuntu 22.04"));
        m_server->setAuthModeRaw(QStringLiteral("password"));
        m_server->setGroup(m_group.get());
        m_server->setPrivateKeyPath(QStringLiteral("~/.ssh/id_ed25519"));
        m_server->setNotes(QStringLiteral("# 说明"));
        // Expiry falls one day before now, so the full state reads as expired and its text shows
        // that date with the expired marker.
        m_server->setExpiryDate(now.addDays(-1));
        m_server->setLastConnectedAt(now.addDays(-1));
        // A probe at now answered in 20 ms reads as online. The rows for 301 ms and for a probe
        // with no latency give the warning and offline states.
        m_server->setLastProbeAt(now);
        m_server->setLastLatencyMs(20);
        m_server->setJumpServer(m_hop.get());
        // The sessions are added out of order, so newest-first must come from their start times,
        // not from the order they were added.
        for (int day : {3, 1, 4, 0, 2})
            addSession(day);
    }

private slots:
    void init()
    {
        m_clock = std::make_unique<TestClock>(now);
        // Ticked once the test clock exists, so the shared minute clock holds the test time before
        // any model reads it.
        MinuteClock::shared()->tick();
        m_server = std::make_unique<Server>();
        m_server->setName(QStringLiteral("订单库"));
        m_hop = std::make_unique<Server>();
        m_hop->setName(QStringLiteral("堡垒机"));
        m_group = std::make_unique<ServerGroup>();
        m_group->setName(QStringLiteral("数据库"));
        m_otherGroup = std::make_unique<ServerGroup>();
        m_otherGroup->setName(QStringLiteral("缓存"));
    }
    void cleanup()
    {
        // The sessions go before the server they were given to, and the clock goes last, after
        // every object that might read it.
        m_sessions.clear();
        m_server.reset();
        m_hop.reset();
        m_group.reset();
        m_otherGroup.reset();
        m_clock.reset();
    }

    void texts_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QVariant>("expected");
        // Each row is named from its state and property, for example "bare: ownerText".
        const auto row = [](const char *state, const char *property, const QVariant &expected) {
            QTest::addRow("%s: %s", state, property)
                << QString::fromLatin1(state) << QByteArray(property) << expected;
        };
        // In the bare state the server has only a name: no connection, probe, auth mode, owner,
        // group or notes.
        row("bare", "lastConnectionLine", QStringLiteral("从未"));
        row("bare", "lastConnectionText", QStringLiteral("从未"));
        row("bare", "routeText", QString());
        row("bare", "stateText", QStringLiteral("未检测"));
        row("bare", "stateKnown", false);
        row("bare", "probedWithoutAnswer", false);
        // An unset auth mode reads as key or agent, not as unknown.
        row("bare", "authModeText", QStringLiteral("SSH Key / agent"));
        row("bare", "ownerText", QStringLiteral("未指定"));
        row("bare", "hasOwner", false);
        row("bare", "domainText", QStringLiteral("—"));
        row("bare", "regionText", QStringLiteral("—"));
        row("bare", "osVersionText", QStringLiteral("—"));
        row("bare", "systemText", QStringLiteral("系统未知"));
        row("bare", "groupText", QStringLiteral("未分组"));
        row("bare", "expiryText", QStringLiteral("—"));
        row("bare", "expired", false);
        row("bare", "keyPath", QString());
        row("bare", "hasNotes", false);

        row("full", "lastConnectionLine", QStringLiteral("上次连接 昨天"));
        row("full", "lastConnectionText", QStringLiteral("昨天"));
        row("full", "routeText", QStringLiteral("经由 堡垒机"));
        // routeChainText is checked only in the full state, where the chain is the single jump
        // host.
        row("full", "routeChainText", QStringLiteral("经由 堡垒机"));
        row("full", "stateText", QStringLiteral("在线"));
        row("full", "stateKnown", true);
        row("full", "probedWithoutAnswer", false);
        row("full", "authModeText", QStringLiteral("密码"));
        row("full", "ownerText", QStringLiteral("王工"));
        row("full", "hasOwner", true);
        row("full", "domainText", QStringLiteral("db01.example.com"));
        row("full", "regionText", QStringLiteral("华东 2"));
        row("full", "osVersionText", QStringLiteral("Ubuntu 22.04"));
        row("full", "systemText", QStringLiteral("Ubuntu 22.04"));
        row("full", "groupText", QStringLiteral("数据库"));
        row("full", "expiryText", QStringLiteral("2026/3/14 · 已到期"));
        row("full", "expired", true);
        row("full", "keyPath", QStringLiteral("~/.ssh/id_ed25519"));
        row("full", "hasNotes", true);

        // A probe that is answered, but in 301 ms, gives the warning state and does not count as
        // unanswered.
        row("slow answer", "stateText", QStringLiteral("告警"));
        row("slow answer", "probedWithoutAnswer", false);
        row("no answer", "stateText", QStringLiteral("离线"));
        row("no answer", "stateKnown", true);
        row("no answer", "probedWithoutAnswer", true);
        // Notes made only of whitespace count as no notes.
        row("blank notes", "hasNotes", false);
    }
    void texts()
    {
        QFETCH(QString, state);
        QFETCH(QByteArray, property);
        QFETCH(QVariant, expected);
        if (state == QStringLiteral("full")) {
            fill();
        } else if (state == QStringLiteral("slow answer")) {
            m_server->setLastProbeAt(now);
            m_server->setLastLatencyMs(301);
        } else if (state == QStringLiteral("no answer")) {
            m_server->setLastProbeAt(now);
        } else if (state == QStringLiteral("blank notes")) {
            m_server->setNotes(QStringLiteral(" \n\t\n "));
        }
        // The model is made after the state is set, so these checks read what setServer alone
        // yields; no change signal is involved.
        ServerDetailModel model;
        model.setServer(m_server.get());
        QCOMPARE(model.property(property.constData()), expected);
    }

    // The card shows the newest four sessions, the sheet all of them, newest first.
    void sessionsNewestFirst()
    {
        fill();
        ServerDetailModel model;
        model.setServer(m_server.get());
        const QList<SessionRecord *> recent = model.recentSessions();
        // Of the five sessions, recentSessionCount are kept. Entry i started i days before now, so
        // they run newest first.
        QCOMPARE(recent.size(), ServerDetailModel::recentSessionCount);
        for (int index = 0; index < recent.size(); ++index)
            QCOMPARE(recent[index]->startedAt(), now.addDays(-index));
        // sessions() keeps all five, with the oldest, four days back, last.
        QCOMPARE(model.sessions().size(), 5);
        QCOMPARE(model.sessions().last()->startedAt(), now.addDays(-4));
    }

    void textFollowsItsSource_data()
    {
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<Change>("change");
        QTest::addColumn<QVariant>("before");
        QTest::addColumn<QVariant>("after");
        const auto row = [](const char *name, const char *property, Change change, const QVariant &before,
                            const QVariant &after) {
            QTest::newRow(name) << QByteArray(property) << change << before << after;
        };
        row(
            "connected", "lastConnectionLine", [this] { m_server->setLastConnectedAt(now.addDays(-1)); },
            QStringLiteral("从未"), QStringLiteral("上次连接 昨天"));
        // The connection is set at now, which is not yet "yesterday". Only the clock moving one
        // day and one second past it changes the text, so the model must re-derive it on clock
        // ticks, not only on server changes.
        row(
            "connection ages with the clock", "lastConnectionText",
            [this] {
                m_server->setLastConnectedAt(now);
                m_clock->advanceTo(now.addDays(1).addSecs(1));
            },
            QStringLiteral("从未"), QStringLiteral("昨天"));
        // Expiring at now leaves the server unexpired until the date turns. One second past
        // midnight the text gains the expired marker and the flag flips.
        row(
            "expiry passes at midnight", "expiryText",
            [this] {
                m_server->setExpiryDate(now);
                m_clock->advanceTo(QDateTime(now.date().addDays(1), QTime(0, 0, 1)));
            },
            QStringLiteral("—"), QStringLiteral("2026/3/15 · 已到期"));
        row(
            "expired colour at midnight", "expired",
            [this] {
                m_server->setExpiryDate(now);
                m_clock->advanceTo(QDateTime(now.date().addDays(1), QTime(0, 0, 1)));
            },
            false, true);
        row(
            "probe answered", "stateText",
            [this] {
                m_server->setLastProbeAt(now);
                m_server->setLastLatencyMs(20);
            },
            QStringLiteral("未检测"), QStringLiteral("在线"));
        row(
            "probe unanswered", "probedWithoutAnswer", [this] { m_server->setLastProbeAt(now); }, false,
            true);
        row(
            "auth mode", "authModeText", [this] { m_server->setAuthModeRaw(QStringLiteral("password")); },
            QStringLiteral("SSH Key / agent"), QStringLiteral("密码"));
        row(
            "owner", "ownerText", [this] { m_server->setOwner(QStringLiteral("王工")); },
            QStringLiteral("未指定"), QStringLiteral("王工"));
        row(
            "domain", "domainText", [this] { m_server->setDomain(QStringLiteral("a.example.com")); },
            QStringLiteral("—"), QStringLiteral("a.example.com"));
        row(
            "region", "regionText", [this] { m_server->setRegion(QStringLiteral("华北")); },
            QStringLiteral("—"), QStringLiteral("华北"));
        row(
            "system", "systemText", [this] { m_server->setOsVersion(QStringLiteral("Debian 12")); },
            QStringLiteral("系统未知"), QStringLiteral("Debian 12"));
        row(
            "group given", "groupText", [this] { m_server->setGroup(m_group.get()); },
            QStringLiteral("未分组"), QStringLiteral("数据库"));
        // The group is renamed after it is assigned, so the model must follow the group object
        // itself, not copy its name once.
        row(
            "group renamed", "groupText",
            [this] {
                m_server->setGroup(m_group.get());
                m_group->setName(QStringLiteral("主库"));
            },
            QStringLiteral("未分组"), QStringLiteral("主库"));
        row(
            "key path", "keyPath", [this] { m_server->setPrivateKeyPath(QStringLiteral("~/.ssh/k")); },
            QString(), QStringLiteral("~/.ssh/k"));
        row(
            "notes", "hasNotes", [this] { m_server->setNotes(QStringLiteral("可以重启")); }, false, true);
        row(
            "jump host", "routeText", [this] { m_server->setJumpServer(m_hop.get()); }, QString(),
            QStringLiteral("经由 堡垒机"));
        // The same holds for the jump host: renaming it after assignment must update the route
        // text.
        row(
            "jump host renamed", "routeText",
            [this] {
                m_server->setJumpServer(m_hop.get());
                m_hop->setName(QStringLiteral("跳板"));
            },
            QString(), QStringLiteral("经由 跳板"));
    }
    void textFollowsItsSource()
    {
        QFETCH(QByteArray, property);
        QFETCH(Change, change);
        QFETCH(QVariant, before);
        QFETCH(QVariant, after);
        ServerDetailModel model;
        model.setServer(m_server.get());
        // The first value is read before the spy exists, so only signals caused by the change are
        // counted.
        QCOMPARE(model.property(property.constData()), before);
        QSignalSpy spy = notifications(model, property.constData());
        change();
        // At least one emission is required; more than one is accepted.
        QVERIFY(spy.size() > 0);
        QCOMPARE(model.property(property.constData()), after);
    }

    void sessionAddedNotifies()
    {
        ServerDetailModel model;
        model.setServer(m_server.get());
        QSignalSpy spy(&model, &ServerDetailModel::sessionsChanged);
        // A session added after setServer must emit sessionsChanged and show up in recentSessions.
        addSession(0);
        QVERIFY(spy.size() > 0);
        QCOMPARE(model.recentSessions().size(), 1);
    }

    // Handed another server (or group), the model follows the new one and no longer the old.
    void followsOnlyTheCurrentServer()
    {
        Server other;
        other.setName(QStringLiteral("其他"));
        m_server->setGroup(m_group.get());
        other.setGroup(m_otherGroup.get());
        ServerDetailModel model;
        model.setServer(m_server.get());
        // Switching servers emits serverChanged once, plus each dependent text's signal; owner
        // stands in for those texts here.
        QSignalSpy serverSpy(&model, &ServerDetailModel::serverChanged);
        QSignalSpy ownerSpy(&model, &ServerDetailModel::ownerChanged);
        model.setServer(&other);
        QCOMPARE(serverSpy.size(), 1);
        QCOMPARE(ownerSpy.size(), 1);
        // The group text now comes from the other server's group.
        QCOMPARE(model.groupText(), QStringLiteral("缓存"));

        ownerSpy.clear();
        QSignalSpy groupSpy(&model, &ServerDetailModel::groupChanged);
        // Changes to the old server and to its group must no longer reach the model.
        m_server->setOwner(QStringLiteral("旧的"));
        m_group->setName(QStringLiteral("旧组"));
        QCOMPARE(ownerSpy.size(), 0);
        QCOMPARE(groupSpy.size(), 0);

        other.setOwner(QStringLiteral("新的"));
        QCOMPARE(ownerSpy.size(), 1);
        QCOMPARE(model.ownerText(), QStringLiteral("新的"));
        // Moved to another group: that group's rename counts, the old one's no longer.
        other.setGroup(m_group.get());
        QCOMPARE(model.groupText(), QStringLiteral("旧组"));
        groupSpy.clear();
        m_otherGroup->setName(QStringLiteral("不相干"));
        QCOMPARE(groupSpy.size(), 0);
        m_group->setName(QStringLiteral("新组"));
        QCOMPARE(groupSpy.size(), 1);
        QCOMPARE(model.groupText(), QStringLiteral("新组"));
        // The model accepts nullptr and is left with no server.
        model.setServer(nullptr);
    }
};

QTEST_GUILESS_MAIN(TestServerDetailModel)
#include "tst_serverdetailmodel.moc"
