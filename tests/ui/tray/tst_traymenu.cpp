/*
 * TrayMenu tests over a real temporary store. The Fixture builds the store, an AppStore observing
 * its context, a hidden QWindow and a call log that the present, settings and quit hooks append
 * to. entries() emits aboutToShow to rebuild the menu and reads its action texts, showing
 * separators as "—". entry() finds an action by text and is only useful after entries() has built
 * the menu. Recent connected servers come first, newest connection first, at most five of them.
 */
#include "StoreFixture.h"
#include "TestEnvironment.h"
#include "app/AppStore.h"
#include "ui/tray/TrayMenu.h"

#include <QWindow>

// The tray's menu without a tray: its entries over a real store, their actions triggered directly.
class TestTrayMenu : public QObject {
    Q_OBJECT

    struct Fixture {
        TestEnvironment environment;
        // Members initialise in declaration order: the container before its context, and both
        // before tray, which takes &store and context.
        std::unique_ptr<ModelContainer> container = openStore(environment.path("store.sqlite"));
        ModelContext *context = container->mainContext();
        AppStore store;
        QWindow mainWindow;
        QStringList calls;
        // Hooks in order: present, which logs and shows the window; settings; quit.
        TrayMenu tray{&store, context,
                      TrayMenu::Hooks{[this] {
                                          calls << QStringLiteral("present");
                                          mainWindow.show();
                                      },
                                      [this] { calls << QStringLiteral("settings"); },
                                      [this] { calls << QStringLiteral("quit"); }}};

        Fixture() { store.observe(context); }
        // Stops observing before the members are destroyed.
        ~Fixture() { store.observe(nullptr); }

        Server *addServer(const QString &name, std::optional<int> connectedMinutesAgo)
        {
            auto *server = new Server;
            server->setName(name);
            server->setHost(QStringLiteral("192.0.2.%1").arg(name.size()));
            server->setUsername(QStringLiteral("deploy"));
            if (connectedMinutesAgo)
                server->setLastConnectedAt(
                    utc("2026-03-01T08:00:00.000Z").addSecs(-60 * *connectedMinutesAgo));
            context->insert(server);
            return server;
        }
        QStringList entries()
        {
            // Emitting aboutToShow rebuilds the entries as if the menu were about to open.
            emit tray.menu()->aboutToShow();
            QStringList texts;
            for (QAction *action : tray.menu()->actions())
                texts << (action->isSeparator() ? QStringLiteral("—") : action->text());
            return texts;
        }
        // Returns the first top-level action with exactly this text, or null.
        QAction *entry(const QString &text)
        {
            for (QAction *action : tray.menu()->actions()) {
                if (action->text() == text)
                    return action;
            }
            return nullptr;
        }
    };

private slots:
    void withoutConnectionsOnlyTheFixedEntries()
    {
        Fixture fixture;
        // A server never connected gets no entry.
        fixture.addServer(QStringLiteral("从未连接"), std::nullopt);
        QCOMPARE(fixture.entries(),
                 (QStringList{"打开 Tidewick", "—", "新增服务器…", "设置…", "—", "退出 Tidewick"}));
        fixture.entry(QStringLiteral("打开 Tidewick"))->trigger();
        QCOMPARE(fixture.calls, QStringList{"present"});
        QVERIFY(fixture.mainWindow.isVisible());
        // The quit entry carries Ctrl+Q.
        QCOMPARE(fixture.entry(QStringLiteral("退出 Tidewick"))->shortcut(),
                 QKeySequence(QStringLiteral("Ctrl+Q")));
    }

    void sevenConnectedServersGiveTheFiveNewest()
    {
        Fixture fixture;
        // Sorted newest first: 1 (s3), 5 (s1), 10 (s6), 20 (s4), 30 (s0). s2 at 70 and s5 at 90
        // fall past the five, and "never" is left out.
        const int minutesAgo[] = {30, 5, 70, 1, 20, 90, 10};
        for (int i = 0; i < 7; ++i)
            fixture.addServer(QStringLiteral("s%1").arg(i), minutesAgo[i]);
        fixture.addServer(QStringLiteral("never"), std::nullopt);
        const QStringList entries = fixture.entries();
        QCOMPARE(entries.mid(0, 5), (QStringList{"s3 · 192.0.2.2", "s1 · 192.0.2.2", "s6 · 192.0.2.2",
                                                 "s4 · 192.0.2.2", "s0 · 192.0.2.2"}));
        QCOMPARE(entries.mid(5), (QStringList{"—", "新增服务器…", "设置…", "—", "退出 Tidewick"}));

        // A picture of the menu as the desktop's style draws it, for a person to look at.
        fixture.tray.menu()->adjustSize();
        const QString folder = QStringLiteral(TIDEWICK_SCREENSHOT_DIR);
        QDir().mkpath(folder);
        QVERIFY(fixture.tray.menu()->grab().save(folder + QStringLiteral("/tray-menu.png")));
    }

    void aConnectionMovesTheServerToTheTop()
    {
        Fixture fixture;
        fixture.addServer(QStringLiteral("a"), 5);
        // b has no connection time, so at first only a is listed.
        Server *later = fixture.addServer(QStringLiteral("b"), std::nullopt);
        QCOMPARE(fixture.entries().first(), QStringLiteral("a · 192.0.2.1"));
        // The fixed instant is newer than a's five minutes ago, so b moves to the top.
        later->setLastConnectedAt(utc("2026-03-01T08:00:00.000Z"));
        QCOMPARE(fixture.entries().mid(0, 2), (QStringList{"b · 192.0.2.1", "a · 192.0.2.1"}));
    }

    void aServerOpensItsTerminalWithTheWindowShown()
    {
        Fixture fixture;
        Server *server = fixture.addServer(QStringLiteral("web"), 5);
        // Builds the menu; the main window is still hidden.
        fixture.entries();
        QVERIFY(!fixture.mainWindow.isVisible());
        // Checks, at the moment the terminal opens, that present has already shown the window.
        QObject::connect(&fixture.store, &AppStore::terminalServerChanged, &fixture.mainWindow,
                         [&] { QVERIFY(fixture.mainWindow.isVisible()); });
        fixture.entry(QStringLiteral("web · 192.0.2.3"))->trigger();
        QCOMPARE(fixture.calls, QStringList{"present"});
        QCOMPARE(fixture.store.terminalServer(), server);
        QCOMPARE(fixture.store.selectedServerID(), server->id());
    }

    // With terminal windows: the recent servers again under "在新窗口中连接", and the open windows
    // under "已打开的终端", where choosing one raises it and leaves the main window alone.
    void terminalWindowEntries()
    {
        TestEnvironment environment;
        auto container = openStore(environment.path("store.sqlite"));
        AppStore store;
        store.observe(container->mainContext());
        QWindow mainWindow;
        QWindow terminal;
        terminal.setTitle(QStringLiteral("web — Tidewick"));
        QList<Server *> openedInWindows;
        // Five hooks this time: present, settings, quit, open in a window (logged here) and the
        // list of open terminal windows.
        TrayMenu tray{&store, container->mainContext(),
                      TrayMenu::Hooks{[&] { mainWindow.show(); }, [] {}, [] {},
                                      [&](Server *server) { openedInWindows << server; },
                                      [&] { return QList<QWindow *>{&terminal}; }}};
        auto *server = new Server;
        server->setName(QStringLiteral("web"));
        server->setHost(QStringLiteral("192.0.2.3"));
        server->setUsername(QStringLiteral("deploy"));
        server->setLastConnectedAt(utc("2026-03-01T08:00:00.000Z"));
        container->mainContext()->insert(server);

        emit tray.menu()->aboutToShow();
        const QList<QAction *> actions = tray.menu()->actions();
        // The server entry at 0 is followed by the submenu for opening in a new window, then the
        // open-terminals submenu, then a separator.
        QCOMPARE(actions.at(1)->text(), QStringLiteral("在新窗口中连接"));
        QCOMPARE(actions.at(2)->text(), QStringLiteral("已打开的终端"));
        QVERIFY(actions.at(3)->isSeparator());
        // The first server in that submenu goes to the open-in-window hook, and the pane stays
        // closed.
        actions.at(1)->menu()->actions().front()->trigger();
        QCOMPARE(openedInWindows, QList<Server *>{server});
        QCOMPARE(store.terminalServer(), nullptr);

        const QList<QAction *> windows = actions.at(2)->menu()->actions();
        QCOMPARE(windows.size(), 1);
        QCOMPARE(windows.front()->text(), QStringLiteral("web — Tidewick"));
        // Choosing an open window shows that window only; the main window stays hidden.
        windows.front()->trigger();
        QVERIFY(terminal.isVisible());
        QVERIFY(!mainWindow.isVisible());
        // Stops observing before the local container is destroyed.
        store.observe(nullptr);
    }

    void theOtherEntries()
    {
        Fixture fixture;
        fixture.entries();
        // Adding a server presents the window and opens the editor with no server being edited.
        fixture.entry(QStringLiteral("新增服务器…"))->trigger();
        QCOMPARE(fixture.calls, QStringList{"present"});
        QVERIFY(fixture.store.isEditorPresented());
        QCOMPARE(fixture.store.editingServer(), nullptr);

        fixture.calls.clear();
        fixture.entry(QStringLiteral("设置…"))->trigger();
        // Settings presents the window before calling its own hook.
        QCOMPARE(fixture.calls, (QStringList{"present", "settings"}));

        fixture.calls.clear();
        fixture.entry(QStringLiteral("退出 Tidewick"))->trigger();
        // Quit calls only its hook, without presenting.
        QCOMPARE(fixture.calls, QStringList{"quit"});
    }
};

QTEST_MAIN(TestTrayMenu)
#include "tst_traymenu.moc"
