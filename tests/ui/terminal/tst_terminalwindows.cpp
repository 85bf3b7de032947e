// glib first: its headers use names Qt defines as macros.
#include "PrivateKeyring.h"

#include "RealComponent.h"
#include "SshdFixture.h"
#include "TestClock.h"

#include "WindowFixture.h"
#include "app/TerminalSessionModel.h"
#include "models/Server.h"
#include "models/SessionRecord.h"
#include "terminal/TerminalView.h"
#include "ui/terminal/TerminalConnection.h"
#include "ui/terminal/TerminalWindows.h"

#include <QApplication>
#include <QRegularExpression>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

// A statically linked QML plugin must be imported this way before its QML types can be loaded.
Q_IMPORT_QML_PLUGIN(TidewickPlugin)

// Terminal windows beside the main window, connecting with the system OpenSSH client to an sshd
// of the test's own on 127.0.0.1: several shells at once, each with its own keys, closing with and
// without asking, quitting, and a session moved out of the pane without reconnecting.
class TestTerminalWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_environment;
    std::unique_ptr<SshdFixture> m_sshd;
    // Holds what SshdFixture::start returned; init hands it to REQUIRE_REAL_COMPONENT before every
    // test.
    QString m_whySshdMissing;

    static TerminalWindows *windows(WindowFixture &fixture) { return fixture.app()->terminalWindows(); }

    // Null when no visible item named terminalView exists in that window.
    static TerminalView *viewIn(QQuickWindow *window)
    {
        return qobject_cast<TerminalView *>(
            WindowFixture::findVisibleIn(window, QStringLiteral("terminalView")));
    }

    // Returns an empty string when there is no view, so polling conditions can call it before the
    // view exists.
    static QString screen(QQuickWindow *window)
    {
        TerminalView *view = viewIn(window);
        return view ? QString::fromUtf8(view->activeBufferText()) : QString();
    }

    // Reads the visible status label's text; empty while no such label is shown.
    static QString status(QQuickWindow *window)
    {
        QQuickItem *item = WindowFixture::findVisibleIn(window, QStringLiteral("terminalStatus"));
        return item ? item->property("text").toString() : QString();
    }

    // Null when the window has no TerminalConnection or the connection has no session.
    static TerminalSessionModel *sessionOf(QQuickWindow *window)
    {
        TerminalConnection *connection = TerminalWindows::connectionOf(window);
        return connection ? connection->session() : nullptr;
    }

    // Every window opened from now on connects through the fixture's client (its session starts
    // from the event loop, after the window announced itself).
    QMetaObject::Connection pointWindowsAtSshd(WindowFixture &fixture)
    {
        // Resolved once here and captured by value, so the lambda does not depend on m_sshd when
        // it runs.
        const QString program = m_sshd->clientProgram({});
        return QObject::connect(windows(fixture), &TerminalWindows::windowOpened,
                                [program](QQuickWindow *window) {
                                    // Windows without a session are left as they are.
                                    if (TerminalSessionModel *session = sessionOf(window))
                                        session->setProgram(program);
                                });
    }

    // The terminal window takes the keys: text typed there goes to its own shell.
    static void typeLine(QQuickWindow *window, const QString &text)
    {
        // Key events sent to the window reach its focused item, so the window must be active and
        // the view focused first; otherwise the keys would go elsewhere.
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTRY_VERIFY(viewIn(window) && viewIn(window)->hasActiveFocus());
        for (const QChar character : text) {
            // Key code 0 with a text, so only the text carries the character; the press and
            // release pairs are sent synchronously.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(character));
            QCoreApplication::sendEvent(window, &press);
            QCoreApplication::sendEvent(window, &release);
        }
        // Return ends the line, so the shell runs it.
        QTest::keyClick(window, Qt::Key_Return);
    }

    static void waitConnected(QQuickWindow *window)
    {
        // Waits up to 20 seconds for the connected label, and prints the screen if it never
        // appears.
        QTRY_VERIFY2_WITH_TIMEOUT(status(window) == QStringLiteral("已连接"), qPrintable(screen(window)),
                                  20000);
        // The label alone does not show that the shell is ready, so this also waits for a "$" or
        // "#" prompt character.
        QTRY_VERIFY_WITH_TIMEOUT(
            screen(window).contains(QLatin1Char('$')) || screen(window).contains(QLatin1Char('#')), 10000);
    }

    // The shell's process id as `echo pid=$$` printed it, every time it did.
    static QStringList printedPids(QQuickWindow *window)
    {
        QStringList pids;
        // Collects every "pid=" followed by digits, in screen order. The echoed command line
        // itself ("pid=$$") never matches, so only the shell's output counts; two runs in one
        // shell give two equal entries.
        auto matches = QRegularExpression(QStringLiteral("pid=(\\d+)")).globalMatch(screen(window));
        while (matches.hasNext())
            pids << matches.next().captured(1);
        return pids;
    }

    std::function<void(ModelContext *)> serversAt(quint16 port, const QStringList &names) const
    {
        return [port, names](ModelContext *context) {
            for (const QString &name : names) {
                auto *server = new Server;
                server->setName(name);
                server->setHost(QStringLiteral("127.0.0.1"));
                server->setPort(port);
                server->setUsername(SshdFixture::currentUser());
                context->insert(server);
            }
        };
    }

    // Returns the first server whose name matches, or null when the fetch fails or no name
    // matches.
    static Server *serverNamed(WindowFixture &fixture, const QString &name)
    {
        // The fetched list is kept: a range over the dereferenced temporary would outlive it.
        const auto servers = fixture.context()->fetch<Server>();
        if (!servers)
            return nullptr;
        for (Server *server : *servers) {
            if (server->name() == name)
                return server;
        }
        return nullptr;
    }

    // A button of the question shown in the window (to close it, or to quit).
    static QQuickItem *alertButton(QQuickWindow *window, const char *name)
    {
        // Null until the alert's button with that object name is visible.
        return WindowFixture::findVisibleIn(window, QString::fromLatin1(name));
    }

    // Searches all children, visible or not; the text is empty while no toast is showing.
    static QString toastIn(QQuickWindow *window)
    {
        return window->findChild<QObject *>(QStringLiteral("terminalWindowToast"))
            ->property("text")
            .toString();
    }

    // False when the dialog object is missing or not opened.
    static bool asks(QQuickWindow *window, const char *dialogName)
    {
        const QObject *dialog = window->findChild<QObject *>(QString::fromLatin1(dialogName));
        return dialog && dialog->property("opened").toBool();
    }

private slots:
    // One sshd serves every test in this class, and it is started in the environment's "sshd"
    // folder.
    void initTestCase()
    {
        m_environment = std::make_unique<TestEnvironment>();
        m_sshd = std::make_unique<SshdFixture>();
        m_whySshdMissing = m_sshd->start(m_environment->path("sshd"));
    }
    void cleanupTestCase() { m_sshd.reset(); }
    // Runs before each test, so every test is gated on the sshd having started.
    void init() { REQUIRE_REAL_COMPONENT(m_whySshdMissing); }

    // Ctrl+Shift+Enter in the detail opens the server's terminal in a window of its own; three
    // windows on two servers each keep their own shell; closing one asks, and Cancel or Escape
    // keep it; confirming records the session as closed by the user.
    void threeWindowsOnTwoServers()
    {
        // Two servers on the fixture's port, with the dark theme.
        WindowFixture fixture(serversAt(m_sshd->port(), {QStringLiteral("数据库"), QStringLiteral("副本")}),
                              QStringLiteral("dark"));
        QVERIFY(fixture.show());
        // Kept only while windows are being opened, then disconnected, so later windows are not
        // affected.
        const auto pointing = pointWindowsAtSshd(fixture);
        Server *database = serverNamed(fixture, QStringLiteral("数据库"));
        Server *replica = serverNamed(fixture, QStringLiteral("副本"));
        fixture.store()->select(database);
        QTRY_VERIFY(fixture.findVisible(QStringLiteral("serverDetail")));
        // The shortcut opens the first window for the selected database server, so windows() lists
        // it first.
        fixture.key(Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(windows(fixture)->count(), 1);
        QVERIFY(windows(fixture)->open(database));
        QVERIFY(windows(fixture)->open(replica));
        QObject::disconnect(pointing);
        // Opening order: [0] and [1] are database windows, [2] is the replica's.
        const QList<QQuickWindow *> open = windows(fixture)->windows();
        QCOMPARE(open.size(), 3);
        QCOMPARE(open[0]->title(), QStringLiteral("数据库 — Tidewick"));
        QCOMPARE(open[2]->title(), QStringLiteral("副本 — Tidewick"));
        QVERIFY(windows(fixture)->hasWindow(replica));
        // The main window's pane stays closed: these sessions are the windows' own.
        QVERIFY(fixture.store()->terminalServer() == nullptr);
        for (QQuickWindow *window : open)
            waitConnected(window);

        // Window i runs "echo mark-$((N*11))" with N = i+1, so the shells print mark-11, mark-22
        // and mark-33. The typed command shows "$((1*11))", not "mark-11", so a match can only
        // come from that window's own shell.
        for (int i = 0; i < open.size(); ++i)
            typeLine(open[i], QStringLiteral("echo mark-$((%1*11))").arg(i + 1));
        for (int i = 0; i < open.size(); ++i) {
            QTRY_VERIFY2_WITH_TIMEOUT(screen(open[i]).contains(QStringLiteral("mark-%1").arg((i + 1) * 11)),
                                      qPrintable(screen(open[i])), 10000);
            // No window may show another window's mark, which shows the three shells are separate.
            for (int other = 0; other < open.size(); ++other) {
                if (other != i)
                    QVERIFY2(!screen(open[i]).contains(QStringLiteral("mark-%1").arg((other + 1) * 11)),
                             qPrintable(screen(open[i])));
            }
        }
        // One session record per window: two for the database server and one for the replica.
        QCOMPARE(database->sessions().size(), 2);
        QCOMPARE(replica->sessions().size(), 1);

        // Copying confirms in that window only, for the toast's full time on the app's clock.
        {
            // The app reads this clock, so the toast's lifetime is driven by advance() rather than
            // real time.
            TestClock clock(QDateTime(QDate(2026, 3, 15), QTime(9, 0), Qt::UTC));
            WindowFixture::clickIn(open[0],
                                   WindowFixture::findVisibleIn(open[0], QStringLiteral("terminalCopy")));
            QCOMPARE(toastIn(open[0]), QStringLiteral("已复制终端内容"));
            // The second window never shows the toast.
            QCOMPARE(toastIn(open[1]), QString());
            // At 1599 ms the toast still shows, and one more millisecond (1600 ms in total) clears
            // it.
            clock.advance(std::chrono::milliseconds(1599));
            QCOMPARE(toastIn(open[0]), QStringLiteral("已复制终端内容"));
            clock.advance(std::chrono::milliseconds(1));
            QCOMPARE(toastIn(open[0]), QString());
        }

        // Closing a connected window asks first; Escape and Cancel keep the session.
        QQuickWindow *closing = open[2];
        // Ctrl+Shift+W on a connected window opens the disconnect question rather than closing.
        QTest::keyClick(closing, Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_VERIFY(asks(closing, "disconnectConfirm"));
        QCOMPARE(
            closing->findChild<QObject *>(QStringLiteral("disconnectConfirm"))->property("title").toString(),
            QStringLiteral("断开与 副本 的连接？"));
        // Screenshot of the question, for a person to look at.
        QVERIFY(closing->grabWindow().save(
            QStringLiteral(TIDEWICK_SCREENSHOT_DIR "/terminal-window-close-dark.png")));
        // No default button: Return does nothing.
        QTest::keyClick(closing, Qt::Key_Return);
        // Return left the question open.
        QVERIFY(asks(closing, "disconnectConfirm"));
        QTest::keyClick(closing, Qt::Key_Escape);
        QTRY_VERIFY(!asks(closing, "disconnectConfirm"));
        QVERIFY(closing->isVisible());
        // Closing the window through the window system asks the same question.
        closing->close();
        QTRY_VERIFY(alertButton(closing, "alertCancel"));
        WindowFixture::clickIn(closing, alertButton(closing, "alertCancel"));
        QTRY_VERIFY(!asks(closing, "disconnectConfirm"));
        // After Cancel the session is still connected and its record has no end time.
        QCOMPARE(sessionOf(closing)->phase(), TerminalSessionModel::Phase::connected);
        QVERIFY(!replica->sessions().front()->endedAt());
        // The shell still answers after both refusals: 6*7 prints still-42.
        typeLine(closing, QStringLiteral("echo still-$((6*7))"));
        QTRY_VERIFY_WITH_TIMEOUT(screen(closing).contains(QStringLiteral("still-42")), 10000);

        closing->close();
        QTRY_VERIFY(alertButton(closing, "alertConfirm"));
        // A QPointer turns null once the window object is destroyed, which the test waits for
        // next.
        QPointer<QQuickWindow> gone(closing);
        WindowFixture::clickIn(closing, alertButton(closing, "alertConfirm"));
        QTRY_VERIFY(gone.isNull());
        QCOMPARE(windows(fixture)->count(), 2);
        QVERIFY(!windows(fixture)->hasWindow(replica));
        // Confirming ends the replica's record with the userClosed reason and sets its end time.
        QCOMPARE(replica->sessions().front()->endReason(), SessionEndReason::userClosed);
        QVERIFY(replica->sessions().front()->endedAt());
        // The database windows' sessions are untouched.
        for (SessionRecord *record : database->sessions())
            QVERIFY(!record->endedAt());
    }

    // An ended session's window closes at once, without asking.
    void endedWindowClosesAtOnce()
    {
        WindowFixture fixture(serversAt(m_sshd->port(), {QStringLiteral("日志")}));
        QVERIFY(fixture.show());
        const auto pointing = pointWindowsAtSshd(fixture);
        Server *server = serverNamed(fixture, QStringLiteral("日志"));
        QVERIFY(windows(fixture)->open(server));
        QObject::disconnect(pointing);
        QPointer<QQuickWindow> window(windows(fixture)->windows().front());
        waitConnected(window);
        // Makes the remote shell exit with status 4, so the label reads ended with "exit 4" and
        // Retry appears.
        typeLine(window, QStringLiteral("exit 4"));
        QTRY_COMPARE_WITH_TIMEOUT(status(window), QStringLiteral("已断开 · exit 4"), 10000);
        QVERIFY(WindowFixture::findVisibleIn(window, QStringLiteral("terminalRetry")));
        // An ended session closes on the shortcut without any question.
        QTest::keyClick(window, Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_VERIFY(window.isNull());
        // The record ends as exited, not userClosed.
        QCOMPARE(server->sessions().front()->endReason(), SessionEndReason::exited);
    }

    // Quitting with two connected windows asks once, for both, and records both as ended by
    // quitting.
    void quittingAsksOnceAndRecordsAppQuit()
    {
        WindowFixture fixture(serversAt(m_sshd->port(), {QStringLiteral("甲"), QStringLiteral("乙")}));
        QVERIFY(fixture.show());
        const auto pointing = pointWindowsAtSshd(fixture);
        Server *first = serverNamed(fixture, QStringLiteral("甲"));
        Server *second = serverNamed(fixture, QStringLiteral("乙"));
        QVERIFY(windows(fixture)->open(first));
        QVERIFY(windows(fixture)->open(second));
        QObject::disconnect(pointing);
        for (QQuickWindow *window : windows(fixture)->windows())
            waitConnected(window);

        // The main window must be active for Ctrl+Q to reach it.
        fixture.window()->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(fixture.window()));
        fixture.key(Qt::Key_Q, Qt::ControlModifier);
        QTRY_VERIFY(asks(fixture.window(), "quitConfirm"));
        // The message carries the count of live connections, here 2.
        QCOMPARE(fixture.findVisible(QStringLiteral("alertMessage"))->property("text").toString(),
                 QStringLiteral("2 个连接仍在进行，退出将全部断开。"));
        QVERIFY(!fixture.grab(QStringLiteral("terminal-windows-quit-light")).isEmpty());
        // Cancel keeps both.
        fixture.click(fixture.findVisible(QStringLiteral("alertCancel")));
        QTRY_VERIFY(!asks(fixture.window(), "quitConfirm"));
        QVERIFY(!first->sessions().front()->endedAt());

        fixture.key(Qt::Key_Q, Qt::ControlModifier);
        QTRY_VERIFY(fixture.findVisible(QStringLiteral("alertConfirm")));
        fixture.click(fixture.findVisible(QStringLiteral("alertConfirm")));
        // Polled until the first record gets an end time; then both records must carry appQuit.
        QTRY_VERIFY(first->sessions().front()->endedAt().has_value());
        QCOMPARE(first->sessions().front()->endReason(), SessionEndReason::appQuit);
        QCOMPARE(second->sessions().front()->endReason(), SessionEndReason::appQuit);
        QVERIFY(second->sessions().front()->endedAt());
    }

    // The pane and windows at once: a window of the same server as the pane runs its own shell,
    // and closing the pane ends only the pane's session.
    void paneAndWindowsTogether()
    {
        WindowFixture fixture(serversAt(m_sshd->port(), {QStringLiteral("构建机")}));
        QVERIFY(fixture.show());
        Server *server = serverNamed(fixture, QStringLiteral("构建机"));
        const QString program = m_sshd->clientProgram({});
        // The pane's session is found by object name under the main window when the terminal
        // server changes; program is captured by reference and outlives the connection.
        const auto pointPane = QObject::connect(fixture.store(), &AppStore::terminalServerChanged, [&] {
            for (auto *session :
                 fixture.window()->findChildren<TerminalSessionModel *>(QStringLiteral("terminalSession")))
                session->setProgram(program);
        });
        fixture.store()->openTerminal(server);
        // Disconnected right after openTerminal, so only the pane's session gets the program from
        // this hook.
        QObject::disconnect(pointPane);
        const auto pointing = pointWindowsAtSshd(fixture);
        QVERIFY(windows(fixture)->open(server));
        QObject::disconnect(pointing);
        QQuickWindow *window = windows(fixture)->windows().front();
        waitConnected(window);
        QTRY_COMPARE_WITH_TIMEOUT(
            WindowFixture::findVisibleIn(fixture.window(), QStringLiteral("terminalStatus"))
                ->property("text")
                .toString(),
            QStringLiteral("已连接"), 20000);
        // The pane and the window each have their own record.
        QCOMPARE(server->sessions().size(), 2);

        // Clearing the terminal server closes the pane.
        fixture.store()->setTerminalServer(nullptr);
        // Counts this server's records that have an end time.
        const auto endedSessions = [server] {
            const QList<SessionRecord *> records = server->sessions();
            return std::count_if(records.begin(), records.end(),
                                 [](SessionRecord *record) { return record->endedAt().has_value(); });
        };
        // Exactly one record ends (the pane's); the window's session stays connected and still
        // answers.
        QTRY_COMPARE(endedSessions(), 1);
        QCOMPARE(sessionOf(window)->phase(), TerminalSessionModel::Phase::connected);
        typeLine(window, QStringLiteral("echo alive-$((2*21))"));
        QTRY_VERIFY_WITH_TIMEOUT(screen(window).contains(QStringLiteral("alive-42")), 10000);
    }

    // "移到新窗口" (Ctrl+Shift+D) moves the pane's running session into a window: the same remote
    // shell, its screen and scrollback; the pane closes and the detail returns.
    void moveToWindowKeepsTheShell()
    {
        WindowFixture fixture(serversAt(m_sshd->port(), {QStringLiteral("部署")}), QStringLiteral("dark"));
        QVERIFY(fixture.show());
        Server *server = serverNamed(fixture, QStringLiteral("部署"));
        const QString program = m_sshd->clientProgram({});
        const auto pointPane = QObject::connect(fixture.store(), &AppStore::terminalServerChanged, [&] {
            for (auto *session :
                 fixture.window()->findChildren<TerminalSessionModel *>(QStringLiteral("terminalSession")))
                session->setProgram(program);
        });
        fixture.store()->select(server);
        QTRY_VERIFY(fixture.findVisible(QStringLiteral("serverDetail")));
        // Ctrl+Return opens the pane; the window test above used Ctrl+Shift+Return.
        fixture.key(Qt::Key_Return, Qt::ControlModifier);
        QObject::disconnect(pointPane);
        QTRY_COMPARE_WITH_TIMEOUT(
            WindowFixture::findVisibleIn(fixture.window(), QStringLiteral("terminalStatus"))
                ->property("text")
                .toString(),
            QStringLiteral("已连接"), 20000);
        auto *paneView = qobject_cast<TerminalView *>(fixture.findVisible(QStringLiteral("terminalView")));
        QVERIFY(paneView);
        QTRY_VERIFY_WITH_TIMEOUT(
            paneView->activeBufferText().contains('$') || paneView->activeBufferText().contains('#'), 10000);
        // Printing 300 lines pushes more than a screen into the scrollback before the shell's pid
        // is echoed.
        fixture.type(QStringLiteral("seq 1 300; echo pid=$$"));
        fixture.key(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(QRegularExpression(QStringLiteral("pid=\\d+"))
                                     .match(QString::fromUtf8(paneView->activeBufferText()))
                                     .hasMatch(),
                                 10000);
        const int scrollback = paneView->emulator().scrollbackSize();
        // More than 200 scrolled-off lines, which later proves the scrollback came along.
        QVERIFY(scrollback > 200);
        QVERIFY(!fixture.grab(QStringLiteral("terminal-pane-before-move-dark")).isEmpty());

        // Ctrl+Shift+D moves the running session into a new window.
        fixture.key(Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(windows(fixture)->count(), 1);
        QQuickWindow *window = windows(fixture)->windows().front();
        QTRY_VERIFY(fixture.store()->terminalServer() == nullptr);
        QTRY_VERIFY(!fixture.findVisible(QStringLiteral("terminalPane")));
        QTRY_VERIFY(fixture.findVisible(QStringLiteral("serverDetail")));
        // The window shows the very TerminalView object the pane had, not a new one.
        QCOMPARE(viewIn(window), paneView);
        // A smaller window may push more lines into the scrollback, never drop them.
        QVERIFY(paneView->emulator().scrollbackSize() >= scrollback);
        QCOMPARE(status(window), QStringLiteral("已连接"));
        QCOMPARE(server->sessions().size(), 1);
        QVERIFY(!server->sessions().front()->endedAt());

        // A second pid echo in the moved window; both printed pids must be equal, which shows it
        // is the same shell process.
        typeLine(window, QStringLiteral("echo pid=$$"));
        QTRY_COMPARE_WITH_TIMEOUT(printedPids(window).size(), 2, 10000);
        QCOMPARE(printedPids(window)[0], printedPids(window)[1]);
        // Still one record: the move did not reconnect.
        QCOMPARE(server->sessions().size(), 1);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Requests a fresh frame before grabbing the screenshot.
        window->update();
        const QImage picture = window->grabWindow();
        QDir().mkpath(QStringLiteral(TIDEWICK_SCREENSHOT_DIR));
        QVERIFY(picture.save(QStringLiteral(TIDEWICK_SCREENSHOT_DIR "/terminal-window-moved-dark.png")));
    }
    // Without a tray, closing the main window does not quit while a terminal window is open: its
    // shell goes on answering, and the app ends with the last terminal window. Quitting only
    // happens inside the app's own event loop, so the steps run there, one per timer tick; a quit
    // too early ends the loop before the shell's answer can arrive.
    void closingTheMainWindowKeepsTerminalWindowsWithoutTray()
    {
        // With a tray, closing only hides the main window, so the test does not apply.
        if (QSystemTrayIcon::isSystemTrayAvailable())
            QSKIP("the desktop has a tray: closing the main window only hides it");
        WindowFixture fixture(serversAt(m_sshd->port(), {QStringLiteral("部署")}));
        QVERIFY(fixture.show());
        fixture.app()->integrateWithDesktop(fixture.window());
        const auto pointing = pointWindowsAtSshd(fixture);
        QVERIFY(windows(fixture)->open(serverNamed(fixture, QStringLiteral("部署"))));
        QObject::disconnect(pointing);
        QPointer<QQuickWindow> window(windows(fixture)->windows().front());
        waitConnected(window);

        // The steps advance in order; each tick either does its step or waits for that step's
        // condition.
        enum class Step { closeMain, typeExit, closeTerminal, waitForQuit };
        Step step = Step::closeMain;
        bool answeredAfterMainClosed = false;
        QTimer steps;
        // One step check every 20 ms.
        steps.setInterval(20);
        QObject::connect(&steps, &QTimer::timeout, [&] {
            switch (step) {
            case Step::closeMain:
                fixture.window()->close();
                step = Step::typeExit;
                break;
            case Step::typeExit:
                // Waits until the main window is actually hidden.
                if (fixture.window()->isVisible())
                    break;
                // Only press events are sent, straight to the view; the carriage return maps to
                // Key_Return so the line runs.
                for (const QChar character : QStringLiteral("exit 7\r")) {
                    QKeyEvent press(QEvent::KeyPress, character == u'\r' ? Qt::Key_Return : 0, Qt::NoModifier,
                                    QString(character));
                    QCoreApplication::sendEvent(viewIn(window), &press);
                }
                step = Step::closeTerminal;
                break;
            case Step::closeTerminal:
                // Waits for the shell's answer, the ended label with "exit 7".
                if (status(window) != QStringLiteral("已断开 · exit 7"))
                    break;
                // Records that the shell answered after the main window was gone.
                answeredAfterMainClosed = true;
                window->close();
                step = Step::waitForQuit;
                break;
            // Nothing left to do: the app must now quit on its own with the last window.
            case Step::waitForQuit:
                break;
            }
        });
        steps.start();
        QTimer deadline;
        deadline.setSingleShot(true);
        // A 30-second limit exits the loop with 1, so the comparison below fails instead of
        // hanging.
        QObject::connect(&deadline, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        deadline.start(30000);
        // exec returns 0 only if the app quit by itself after the terminal window closed.
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(answeredAfterMainClosed);
        QTRY_VERIFY(window.isNull());
    }
};

int main(int argc, char **argv)
{
    // Runs first, with the untouched command line, before any Qt object exists.
    PrivateKeyring::reexecUnderPrivateBus(argc, argv);
    // A QApplication, since the test uses QSystemTrayIcon from the widgets module.
    QApplication application(argc, argv);
    TestTerminalWindows test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_terminalwindows.moc"
