/*
 * Drives the real main window through WindowFixture, which seeds its model context with a setup
 * function. The tests check the server detail pane: a fully filled server and its jump chain,
 * probing through a jump host, very large notes, resetting when the selection moves, deleting
 * through the confirmation, the empty states, relative texts under a test clock, and shortcuts
 * while a terminal pane is open. The helpers below create servers with session records and read
 * visible items by object name. Each test waits with QTRY_ until the pane shows the selected
 * server, and most end by requiring no QML warnings.
 */
#include "LocalListener.h"
#include "SampleInventory.h"
#include "TestClock.h"
#include "WindowFixture.h"
#include "models/Server.h"
#include "models/SessionRecord.h"
#include "ui/components/MinuteClock.h"

#include <QAccessible>
#include <QApplication>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(TidewickPlugin)

namespace {

// Notes touching each Markdown block kind: three heading levels, emphasis, inline code, a link,
// bulleted and numbered lists, a fenced block, a quote, a rule, and a script tag meant to appear
// as text.
const char *const everyBlockKind =
    "# 订单库主节点\n"
    "负责**订单写入**，重启前先在 `#ops` 通知，见 [手册](https://example.com/runbook)。\n"
    "\n## 日志\n- 应用日志在 `/var/log/app`\n- 慢查询日志按天切分\n"
    "### 重启步骤\n1. 摘掉流量\n2. 停止服务\n3. 确认从库追平\n"
    "```\nsystemctl restart mysqld\n```\n> 高峰期（20:00–23:00）不要重启\n---\n"
    "<script>alert(1)</script> 原样显示";

// Inserts a server with fixed connection fields, then `sessions` records, one per day from a fixed
// start. Record i lasts 90·(i+1) seconds, so index 2 runs 270 s. Every third record (i % 3 == 2)
// exits with 1 and the others with 0. Odd indexes end as userClosed, even ones as exited.
Server *addServer(ModelContext *context, const QString &name, int sessions)
{
    auto *server = new Server;
    server->setName(name);
    server->setHost(QStringLiteral("192.0.2.10"));
    server->setUsername(QStringLiteral("dba"));
    server->setEnvironmentRaw(QStringLiteral("prod"));
    context->insert(server);
    const QDateTime start(QDate(2026, 3, 1), QTime(9, 0));
    for (int index = 0; index < sessions; ++index) {
        auto *record = new SessionRecord;
        record->setStartedAt(start.addDays(index));
        record->setEndedAt(start.addDays(index).addSecs(90 * (index + 1)));
        record->setDurationSeconds(90 * (index + 1));
        record->setExitCode(index % 3 == 2 ? std::optional<qint32>(1) : std::optional<qint32>(0));
        record->setEndReason(index % 2 ? SessionEndReason::userClosed : SessionEndReason::exited);
        record->setServer(server);
        context->insert(record);
    }
    return server;
}

// Adds the sample inventory plus one server with seven records and every optional field set.
// Expiry and last connection are taken from the real clock, so the pane shows it as expired and
// recently connected.
void fullServer(ModelContext *context)
{
    SampleInventory::populate(context);
    Server *server = addServer(context, QStringLiteral("上海-订单数据库-主备"), 7);
    server->setDomain(QStringLiteral("db01.example.com"));
    server->setPort(3306);
    server->setOwner(QStringLiteral("王工"));
    server->setRegion(QStringLiteral("华东 2"));
    server->setOsVersion(QStringLiteral("Ubuntu 22.04"));
    server->setNotes(QString::fromUtf8(everyBlockKind));
    server->setPrivateKeyPath(QStringLiteral("~/.ssh/id_ed25519"));
    server->setExpiryDate(QDateTime(QDate::currentDate().addDays(-1), QTime(12, 0)));
    // Three hours before now, read from the system clock.
    server->setLastConnectedAt(QDateTime::currentDateTime().addSecs(-3 * 3600));
    server->setTags({SampleInventory::tagNamed(context, QStringLiteral("数据库")),
                     SampleInventory::tagNamed(context, QStringLiteral("MySQL"))});
    server->setGroup(SampleInventory::groupNamed(context, QStringLiteral("生产环境")));
    // Reached through 堡垒机, which is itself reached through the gateway.
    auto servers = context->fetch<Server>();
    // Looks a server up by exact name in the fetched list. It expects SampleInventory to hold both
    // jump hosts named below.
    const auto named = [&](const QString &name) {
        return *std::find_if(servers->cbegin(), servers->cend(),
                             [&](Server *s) { return s->name() == name; });
    };
    named(QStringLiteral("堡垒机"))->setJumpServer(named(QStringLiteral("北京-网关-01")));
    server->setJumpServer(named(QStringLiteral("堡垒机")));
}

// Returns the first server with that name, or nullptr when none matches.
Server *serverNamed(WindowFixture &window, const QString &name)
{
    const auto servers = window.context()->fetch<Server>();
    for (Server *server : *servers) {
        if (server->name() == name)
            return server;
    }
    return nullptr;
}

QString text(WindowFixture &window, const QString &objectName)
{
    QQuickItem *item = window.findVisible(objectName);
    // An empty string when the item isn't visible, so comparisons fail rather than dereference
    // null.
    return item ? item->property("text").toString() : QString();
}

// The detail on screen is the one of that server (a selection reaches the pane a moment later).
bool showsDetailOf(WindowFixture &window, Server *server)
{
    QQuickItem *detail = window.findVisible(QStringLiteral("serverDetail"));
    // Compares the pane's server property by identity with the expected object.
    return detail && detail->property("server").value<QObject *>() == server;
}

} // namespace

// The detail pane in the real window over a store file: what it shows, the sessions sheet,
// deleting through the confirmation (the password too), and the empty states.
class TestDetailPane : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_environment;

private slots:
    // One TestEnvironment serves the whole test case; every test builds its own window fixture
    // over it.
    void initTestCase() { m_environment = std::make_unique<TestEnvironment>(); }

    void fullDetailAndItsSessions_data()
    {
        QTest::addColumn<QString>("appearance");
        QTest::newRow("light") << QStringLiteral("light");
        QTest::newRow("dark") << QStringLiteral("dark");
    }
    void fullDetailAndItsSessions()
    {
        QFETCH(QString, appearance);
        // The window is seeded by fullServer and shown in the row's appearance.
        WindowFixture window(fullServer, appearance);
        QVERIFY(window.show());
        Server *server = serverNamed(window, QStringLiteral("上海-订单数据库-主备"));
        QVERIFY(server);
        window.store()->select(server);
        QTRY_VERIFY(showsDetailOf(window, server));

        // The expiry was set to yesterday in fullServer, so the value must end with the expired
        // suffix.
        QVERIFY(window.findVisible(QStringLiteral("expiry"))
                    ->property("value")
                    .toString()
                    .endsWith(QStringLiteral(" · 已到期")));
        const QString chain = QStringLiteral("经由 北京-网关-01 → 堡垒机");
        // The visible row names only the nearest jump host. fullText and the accessible name carry
        // the whole chain, starting from the far end.
        QCOMPARE(text(window, QStringLiteral("jumpRoute")), QStringLiteral("经由 堡垒机"));
        // A screen reader hears the whole chain.
        const auto spoken = [&](const char *objectName) {
            QAccessibleInterface *item =
                QAccessible::queryAccessibleInterface(window.findVisible(QString::fromLatin1(objectName)));
            return item ? item->text(QAccessible::Name) : QString();
        };
        QCOMPARE(spoken("jumpRoute"), chain);
        QCOMPARE(window.findVisible(QStringLiteral("jumpRouteItem"))->property("value").toString(),
                 QStringLiteral("经由 堡垒机"));
        QCOMPARE(window.findVisible(QStringLiteral("jumpRouteItem"))->property("fullText").toString(), chain);
        // grab must return something, so a screenshot per appearance was written.
        QVERIFY(!window.grab(QStringLiteral("detail-full-") + appearance).isEmpty());
        // The texts follow changes anywhere along the chain.
        Server *bastion = server->jumpServer();
        // Renaming the far hop updates fullText. Detaching it shortens the spoken text. Renaming
        // the near hop updates the visible text. Clearing the server's own jump host removes both
        // route items.
        bastion->jumpServer()->setName(QStringLiteral("网关"));
        QTRY_COMPARE(window.findVisible(QStringLiteral("jumpRouteItem"))->property("fullText").toString(),
                     QStringLiteral("经由 网关 → 堡垒机"));
        bastion->setJumpServer(nullptr);
        QTRY_COMPARE(spoken("jumpRoute"), QStringLiteral("经由 堡垒机"));
        bastion->setName(QStringLiteral("新堡垒机"));
        QTRY_COMPARE(text(window, QStringLiteral("jumpRoute")), QStringLiteral("经由 新堡垒机"));
        server->setJumpServer(nullptr);
        QTRY_VERIFY(!window.findVisible(QStringLiteral("jumpRoute")));
        QVERIFY(!window.findVisible(QStringLiteral("jumpRouteItem")));
        // The key row and the notes stay visible once the route is gone.
        QVERIFY(window.findVisible(QStringLiteral("keyRow")));
        QVERIFY(window.findVisible(QStringLiteral("notes")));
        // The card lists 4 of the 7 records.
        QCOMPARE(window.findVisible(QStringLiteral("recentSessions"))->property("count").toInt(), 4);

        // The card's action opens the sessions sheet, which titles the server with the count and
        // lists all 7.
        window.click(window.findVisible(QStringLiteral("cardAction:最近连接")));
        QTRY_COMPARE(text(window, QStringLiteral("recordsCount")),
                     QStringLiteral("上海-订单数据库-主备 · 7 条"));
        QTRY_COMPARE(window.findVisible(QStringLiteral("recordsList"))->property("count").toInt(), 7);
        QVERIFY(!window.grab(QStringLiteral("detail-sessions-sheet-") + appearance).isEmpty());
        // Warnings are printed before the assertion, so a failing run shows which ones appeared.
        for (const QQmlError &warning : window.warnings())
            qWarning().noquote() << warning.toString();
        QVERIFY(window.warnings().isEmpty());
    }

    // Behind a jump host that logs in with a password, "检测" measures the jump host (a listener on
    // 127.0.0.1) and the detail says so beside the latency, following the jump host's name.
    void probeMeasuredAtTheFirstHop_data()
    {
        QTest::addColumn<QString>("appearance");
        QTest::newRow("light") << QStringLiteral("light");
        QTest::newRow("dark") << QStringLiteral("dark");
    }
    void probeMeasuredAtTheFirstHop()
    {
        QFETCH(QString, appearance);
        // `listener` accepts connections; `closed` gives a port on which nothing listens.
        LocalListener listener(true);
        LocalListener closed(false);
        WindowFixture window(
            [&](ModelContext *context) {
                // The hop sits on the loopback at the listening port with password login. The
                // target is behind it at the closed port. The probe can only succeed with a
                // latency if it measured the hop.
                auto *hop = addServer(context, QStringLiteral("跳板-本机"), 0);
                hop->setHost(QStringLiteral("127.0.0.1"));
                hop->setPort(listener.port());
                hop->setAuthModeRaw(rawValue(AuthMode::password));
                Server *target = addServer(context, QStringLiteral("内网-应用-01"), 0);
                target->setHost(QStringLiteral("127.0.0.1"));
                target->setPort(closed.port());
                target->setJumpServer(hop);
            },
            appearance);
        QVERIFY(window.show());
        Server *target = serverNamed(window, QStringLiteral("内网-应用-01"));
        window.store()->select(target);
        QTRY_VERIFY(showsDetailOf(window, target));
        // No route label is shown before any probe.
        QVERIFY(!window.findVisible(QStringLiteral("probeRoute")));

        window.click(window.findVisible(QStringLiteral("probeButton")));
        QTRY_COMPARE(text(window, QStringLiteral("probeRoute")), QStringLiteral("经由 跳板-本机 检测"));
        QVERIFY(target->lastLatencyMs());
        QCOMPARE(window.store()->toast().value_or(QString()),
                 QStringLiteral("经由 跳板-本机 检测 · 已连通 · %1 ms").arg(*target->lastLatencyMs()));
        QVERIFY(!window.grab(QStringLiteral("detail-probe-first-hop-") + appearance).isEmpty());
        // The route label follows a rename of the jump host.
        target->jumpServer()->setName(QStringLiteral("堡垒"));
        QTRY_COMPARE(text(window, QStringLiteral("probeRoute")), QStringLiteral("经由 堡垒 检测"));
        // A probe time from anywhere else (an edit of the connection) is no longer the jump host's.
        target->setLastProbeAt(std::nullopt);
        QTRY_VERIFY(!window.findVisible(QStringLiteral("probeRoute")));
        QVERIFY(window.warnings().isEmpty());
    }

    // A note too large to draw at once shows its opening in the detail, and the reader shows the
    // whole of it down to its last words.
    void largeNoteShownInPart_data()
    {
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QString>("firstRow");
        QTest::addColumn<QString>("lastRow");
        QString bullets;
        // 100,000 bullet lines; the last row must contain the final item.
        for (int item = 1; item <= 100000; ++item)
            bullets += QStringLiteral("- 第 %1 项\n").arg(item);
        QTest::newRow("100,000 bullets")
            << bullets << QStringLiteral("第 1 项") << QStringLiteral("第 100000 项");
        QString paragraph = QStringLiteral("开头 **强调** ");
        // The paragraph grows until it holds at least 10,000,000 characters, then "结尾" closes it,
        // so the reader's last row must show that word.
        while (paragraph.size() < 10'000'000)
            paragraph += QStringLiteral("日志 轮转 每晚 ");
        paragraph += QStringLiteral("结尾");
        QTest::newRow("10 MB paragraph") << paragraph << QStringLiteral("开头") << QStringLiteral("结尾");
    }
    void largeNoteShownInPart()
    {
        QFETCH(QString, notes);
        QFETCH(QString, firstRow);
        QFETCH(QString, lastRow);
        WindowFixture window(
            [&](ModelContext *context) { addServer(context, QStringLiteral("大说明"), 0)->setNotes(notes); });
        QVERIFY(window.show());
        Server *server = serverNamed(window, QStringLiteral("大说明"));
        window.store()->select(server);
        QTRY_VERIFY(showsDetailOf(window, server));

        QQuickItem *note = window.findVisible(QStringLiteral("notes"));
        QVERIFY(note);
        // complete false means the pane drew only an opening of the note.
        QVERIFY(!note->property("complete").toBool());
        QObject *opening = note->findChild<QObject *>(QStringLiteral("noteOpening"));
        QVERIFY(opening);
        QVERIFY(opening->property("count").toInt() > 0);
        QQuickItem *first = nullptr;
        // The first delegate of the opening is fetched by invoking its itemAt(0).
        QMetaObject::invokeMethod(opening, "itemAt", Q_RETURN_ARG(QQuickItem *, first), Q_ARG(int, 0));
        QVERIFY(first);
        QVERIFY2(first->property("text").toString().contains(firstRow),
                 qPrintable(first->property("text").toString().left(200)));
        QVERIFY(!window.grab(QStringLiteral("detail-large-note-") + QTest::currentDataTag()).isEmpty());

        window.click(window.findVisible(QStringLiteral("readWholeNote")));
        QQuickItem *rows = nullptr;
        QTRY_VERIFY((rows = window.findVisible(QStringLiteral("noteRows"))));
        const int count = rows->property("count").toInt();
        // The reader must hold more rows than the opening drew.
        QVERIFY(count > opening->property("count").toInt());
        // Scrolling to the end makes the view create the last delegate. itemAtIndex can return
        // null until it does, hence the retry.
        QMetaObject::invokeMethod(rows, "positionViewAtEnd");
        QQuickItem *last = nullptr;
        QTRY_VERIFY(QMetaObject::invokeMethod(rows, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, last),
                                              Q_ARG(int, count - 1)) &&
                    last);
        QVERIFY2(last->property("text").toString().contains(lastRow),
                 qPrintable(last->property("text").toString().right(200)));
        QVERIFY(!window.grab(QStringLiteral("detail-note-reader-") + QTest::currentDataTag()).isEmpty());

        // Escape closes the reader, and its rows leave the scene.
        window.key(Qt::Key_Escape);
        QTRY_VERIFY(!window.findVisible(QStringLiteral("noteRows")));
        for (const QQmlError &warning : window.warnings())
            qWarning().noquote() << warning.toString();
        QVERIFY(window.warnings().isEmpty());
    }

    // One detail serves every selection, and each server starts afresh: the menu closed, scrolled
    // to the top, and probed on its own when that is asked for.
    void eachServerStartsAfresh()
    {
        LocalListener first(true);
        LocalListener second(true);
        WindowFixture window([&](ModelContext *context) {
            // Two servers, each on its own accepting listener with 12 records. Thirty repeated
            // note paragraphs make the detail tall enough to scroll.
            for (const auto &[name, port] : {std::pair{QStringLiteral("甲"), first.port()},
                                             std::pair{QStringLiteral("乙"), second.port()}}) {
                Server *server = addServer(context, name, 12);
                server->setHost(QStringLiteral("127.0.0.1"));
                server->setPort(port);
                server->setNotes(QStringLiteral("# 说明\n\n") + QStringLiteral("一行说明\n\n").repeated(30));
            }
        });
        QVERIFY(window.show());
        // Auto-probing on open is switched on after the window is shown.
        window.app()->settings()->setAutoProbeOnDetailOpen(true);
        // The first server is the one not shown yet: showing it is a change.
        Server *a = serverNamed(window, QStringLiteral("甲"));
        Server *b = serverNamed(window, QStringLiteral("乙"));
        if (window.store()->selectedServer() == a)
            std::swap(a, b);
        window.store()->select(a);
        QTRY_VERIFY(showsDetailOf(window, a));
        // Opening 甲 with auto-probe on leaves it a probe time.
        QTRY_VERIFY(a->lastProbeAt());
        QQuickItem *detail = window.findVisible(QStringLiteral("serverDetail"));

        window.click(window.findVisible(QStringLiteral("moreButton")));
        QObject *menu = detail->findChild<QObject *>(QStringLiteral("moreMenu"));
        QTRY_VERIFY(menu->property("opened").toBool());
        auto *flickable =
            window.findVisible(QStringLiteral("detailScroll"))->property("contentItem").value<QQuickItem *>();
        QVERIFY(flickable->property("contentHeight").toReal() > flickable->height());
        // Scrolls down 200 so the later reset to 0 is observable.
        flickable->setProperty("contentY", 200);

        window.store()->select(b);
        QTRY_VERIFY(showsDetailOf(window, b));
        // The same detail item is reused for the new server, not recreated.
        QCOMPARE(window.findVisible(QStringLiteral("serverDetail")), detail);
        QTRY_VERIFY(!menu->property("opened").toBool());
        QCOMPARE(flickable->property("contentY").toReal(), 0.0);
        // 乙 is probed on its own opening, and its listener answers, so a latency is recorded.
        QTRY_VERIFY(b->lastProbeAt());
        QVERIFY(b->lastLatencyMs());
    }

    // Deleting the selected server: its password and records go, nothing else is selected; the
    // last one leaves the first-launch state.
    void deleteThroughTheConfirmation()
    {
        // 乙 connects through 甲, which owns all three records.
        WindowFixture window([](ModelContext *context) {
            Server *first = addServer(context, QStringLiteral("甲"), 3);
            addServer(context, QStringLiteral("乙"), 0)->setJumpServer(first);
        });
        QVERIFY(window.show());
        Server *first = serverNamed(window, QStringLiteral("甲"));
        const QUuid id = first->id();
        // A password is saved under 甲's id, so its removal on delete can be checked.
        QVERIFY(window.keyring().save(id, QStringLiteral("s3cret")));
        window.store()->select(first);
        QTRY_VERIFY(showsDetailOf(window, first));

        window.click(window.findVisible(QStringLiteral("deleteButton")));
        QTRY_VERIFY(window.findVisible(QStringLiteral("alertConfirm")));
        // 乙 connects through 甲.
        QCOMPARE(
            text(window, QStringLiteral("alertMessage")),
            QStringLiteral(
                "该服务器的连接记录将一并删除，且无法恢复。\n1 台服务器经由它连接，删除后它们将直接连接。"));
        QVERIFY(!window.grab(QStringLiteral("detail-delete-jump-host")).isEmpty());
        window.click(window.findVisible(QStringLiteral("alertConfirm")));

        // Another server remains and auto-selection is prevented, so the pane asks for a
        // selection.
        QTRY_COMPARE(text(window, QStringLiteral("detailEmptyTitle")), QStringLiteral("选择一台服务器"));
        // Deleting 甲 cleared 乙's jump host, removed all three records and left one server.
        QVERIFY(!serverNamed(window, QStringLiteral("乙"))->jumpServer());
        QVERIFY(window.store()->preventsAutoSelection());
        QVERIFY(window.store()->selectedServerID().isNull());
        QVERIFY(!window.keyring().password(id));
        QCOMPARE(window.context()->fetch<SessionRecord>()->size(), 0);
        QCOMPARE(window.context()->fetch<Server>()->size(), 1);
        QCOMPARE(window.store()->toast().value_or(QString()), QStringLiteral("已删除 甲"));
        QVERIFY(!window.grab(QStringLiteral("detail-empty-awaiting")).isEmpty());

        window.store()->select(serverNamed(window, QStringLiteral("乙")));
        QTRY_VERIFY(showsDetailOf(window, serverNamed(window, QStringLiteral("乙"))));
        window.click(window.findVisible(QStringLiteral("deleteButton")));
        QTRY_VERIFY(window.findVisible(QStringLiteral("alertConfirm")));
        // With no server connecting through 乙, the message has no second line.
        QCOMPARE(text(window, QStringLiteral("alertMessage")),
                 QStringLiteral("该服务器的连接记录将一并删除，且无法恢复。"));
        window.click(window.findVisible(QStringLiteral("alertConfirm")));
        // Deleting the last server turns the empty state into the no-servers title.
        QTRY_COMPARE(text(window, QStringLiteral("detailEmptyTitle")), QStringLiteral("还没有服务器"));
        QVERIFY(!window.grab(QStringLiteral("detail-empty-none")).isEmpty());
    }

    void filtersThatLeaveNothing()
    {
        WindowFixture window([](ModelContext *context) { SampleInventory::populate(context); },
                             QStringLiteral("dark"));
        QVERIFY(window.show());
        // A search matching nothing gives the filtered empty state; its clear button empties the
        // search text.
        window.store()->setSearchText(QStringLiteral("没有这台机器"));
        QTRY_COMPARE(text(window, QStringLiteral("detailEmptyTitle")), QStringLiteral("没有匹配的服务器"));
        QVERIFY(!window.grab(QStringLiteral("detail-empty-filtered-dark")).isEmpty());
        window.click(window.findVisible(QStringLiteral("clearFilters")));
        QTRY_COMPARE(window.store()->searchText(), QString());
    }

    // The relative texts follow the minute clock while the detail stays open: "刚刚" grows
    // older, and a server expiring today turns "已到期" once the day is over.
    void relativeTextsTurnWithTheMinuteClock()
    {
        // A minute and a half before midnight, on the test's own clock.
        const QDateTime start(QDate(2026, 3, 15), QTime(23, 58, 30));
        // The test clock is created at the start moment, and ticking the shared MinuteClock makes
        // the pane read that moment.
        auto clock = std::make_unique<TestClock>(start);
        MinuteClock::shared()->tick();
        WindowFixture window([start](ModelContext *context) {
            Server *server = addServer(context, QStringLiteral("今天到期"), 0);
            server->setLastConnectedAt(start.addSecs(-30));
            // The expiry is noon of the same day. It is already past noon, yet the pane does not
            // show it as expired until the day ends. The last connection was 30 seconds earlier.
            server->setExpiryDate(QDateTime(start.date(), QTime(12, 0)));
        });
        QVERIFY(window.show());
        Server *server = serverNamed(window, QStringLiteral("今天到期"));
        window.store()->select(server);
        QTRY_VERIFY(showsDetailOf(window, server));
        const QString fresh = text(window, QStringLiteral("lastConnection"));
        QVERIFY(!window.findVisible(QStringLiteral("expiry"))
                     ->property("value")
                     .toString()
                     .contains(QStringLiteral("已到期")));

        // Moving to 00:01:01 the next day, two and a half minutes later, crosses midnight. The
        // relative text must change and the expiry must now read as expired.
        clock->advanceTo(QDateTime(start.date().addDays(1), QTime(0, 1, 1)));
        QTRY_VERIFY(text(window, QStringLiteral("lastConnection")) != fresh);
        QVERIFY(text(window, QStringLiteral("lastConnection")).startsWith(QStringLiteral("上次连接 ")));
        QTRY_VERIFY(window.findVisible(QStringLiteral("expiry"))
                        ->property("value")
                        .toString()
                        .endsWith(QStringLiteral(" · 已到期")));

        const QString tomorrow = text(window, QStringLiteral("lastConnection"));
        // Back on the system's clock, the texts follow it again.
        clock.reset();
        MinuteClock::shared()->tick();
        QTRY_VERIFY(text(window, QStringLiteral("lastConnection")) != tomorrow);
    }

    // Under a terminal pane the detail takes no shortcut.
    void disabledUnderTheTerminal()
    {
        WindowFixture window([](ModelContext *context) {
            Server *server = addServer(context, QStringLiteral("本机"), 0);
            server->setHost(QStringLiteral("127.0.0.1"));
            server->setPort(LocalListener(false).port()); // nothing listens there
        });
        QVERIFY(window.show());
        Server *server = serverNamed(window, QStringLiteral("本机"));
        window.store()->select(server);
        QTRY_VERIFY(showsDetailOf(window, server));
        // Ctrl+E opens the editor while only the detail is shown. The editor is then closed
        // through the store, and the test waits for no confirmation to remain.
        window.key(Qt::Key_E, Qt::ControlModifier);
        QTRY_VERIFY(window.store()->isEditorPresented());
        window.store()->setEditorPresented(false);
        QTRY_VERIFY(!window.findVisible(QStringLiteral("alertConfirm")));

        window.store()->openTerminal(server);
        QTRY_VERIFY(window.findVisible(QStringLiteral("terminalPane")));
        // With the terminal pane open the same shortcut must not present the editor. settle(0)
        // gives it a chance to act first.
        window.key(Qt::Key_E, Qt::ControlModifier);
        window.settle(0);
        QVERIFY(!window.store()->isEditorPresented());
        window.store()->setTerminalServer(nullptr);
    }
};

// A QApplication is built by hand, and qExec is given the command-line arguments, so options such
// as chosen test functions still apply.
int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    TestDetailPane test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_detailpane.moc"
