// glib first: its headers use names Qt defines as macros.
#include "PrivateKeyring.h"

#include "LocalListener.h"
#include "RealComponent.h"
#include "SampleInventory.h"
#include "SshdFixture.h"
#include "services/SecretServiceKeyring.h"

#include "WindowFixture.h"
#include "app/TerminalSessionModel.h"
#include "models/Server.h"
#include "models/SessionRecord.h"
#include "terminal/TerminalView.h"

#include <QApplication>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(TidewickPlugin)

// The terminal pane in the real window, connecting with the system OpenSSH client to an sshd of
// the test's own on 127.0.0.1: a key login to a live shell, and a refused port with its hint.
class TestTerminalPane : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_environment;
    std::unique_ptr<SshdFixture> m_sshd;
    QString m_whySshdMissing;
    std::unique_ptr<PrivateKeyring> m_keyring;
    QString m_whyKeyringMissing;

    static Server *onlyServer(WindowFixture &window) { return window.context()->fetch<Server>()->front(); }

    static QString screen(WindowFixture &window)
    {
        auto *view = qobject_cast<TerminalView *>(window.findVisible(QStringLiteral("terminalView")));
        return view ? QString::fromUtf8(view->activeBufferText()) : QString();
    }

    static QString text(WindowFixture &window, const QString &objectName)
    {
        QQuickItem *item = window.findVisible(objectName);
        return item ? item->property("text").toString() : QString();
    }

    // Runs `open`, which opens the pane of `server`, pointing that pane's session at the fixture's
    // client. The pane and its session are made while the store announces the terminal server
    // (the window is connected first); the session starts from the event loop, so pointing it
    // here comes before its start.
    void openWith(WindowFixture &window, Server *server, const SshdFixture::Client &client,
                  const std::function<void()> &open)
    {
        const QString program = m_sshd->clientProgram(client);
        bool pointed = false;
        const auto connection = QObject::connect(window.store(), &AppStore::terminalServerChanged, [&] {
            const auto sessions =
                window.window()->findChildren<TerminalSessionModel *>(QStringLiteral("terminalSession"));
            for (TerminalSessionModel *session : sessions) {
                if (session->server() == server && !pointed) {
                    session->setProgram(program);
                    pointed = true;
                }
            }
        });
        open();
        QObject::disconnect(connection);
        QVERIFY(pointed);
    }

    // Opens the pane of the only server with Ctrl+Enter from its detail.
    void open(WindowFixture &window, const SshdFixture::Client &client)
    {
        Server *server = onlyServer(window);
        window.store()->select(server);
        QTRY_VERIFY(window.findVisible(QStringLiteral("serverDetail")));
        openWith(window, server, client, [&] { window.key(Qt::Key_Return, Qt::ControlModifier); });
    }

    std::function<void(ModelContext *)> serverAt(quint16 port) const
    {
        return [port](ModelContext *context) {
            auto *server = new Server;
            server->setName(QStringLiteral("本机 sshd"));
            server->setHost(QStringLiteral("127.0.0.1"));
            server->setPort(port);
            server->setUsername(SshdFixture::currentUser());
            context->insert(server);
        };
    }

private slots:
    void initTestCase()
    {
        m_environment = std::make_unique<TestEnvironment>();
        m_sshd = std::make_unique<SshdFixture>();
        m_whySshdMissing = m_sshd->start(m_environment->path("sshd"));
        m_keyring = std::make_unique<PrivateKeyring>();
        m_whyKeyringMissing = m_keyring->start();
    }
    void cleanupTestCase()
    {
        m_sshd.reset();
        m_keyring.reset();
    }
    void init() { REQUIRE_REAL_COMPONENT(m_whySshdMissing); }

    void keyLoginRunsACommandAndCtrlShiftWCloses()
    {
        WindowFixture window(serverAt(m_sshd->port()), QStringLiteral("dark"));
        QVERIFY(window.show());
        open(window, {});
        QTRY_VERIFY2_WITH_TIMEOUT(text(window, QStringLiteral("terminalStatus")) == QStringLiteral("已连接"),
                                  qPrintable(screen(window)), 20000);
        QVERIFY(!window.findVisible(QStringLiteral("terminalRetry")));
        QTRY_VERIFY_WITH_TIMEOUT(
            screen(window).contains(QLatin1Char('$')) || screen(window).contains(QLatin1Char('#')), 10000);

        // The terminal has the keys at once: typing goes to the remote shell.
        window.type(QStringLiteral("echo tide$((6*7))wick"));
        window.key(Qt::Key_Return);
        QTRY_VERIFY2_WITH_TIMEOUT(screen(window).contains(QStringLiteral("tide42wick")),
                                  qPrintable(screen(window)), 10000);
        QVERIFY(!window.grab(QStringLiteral("terminal-connected-dark")).isEmpty());
        // The font size applies at once, to the running session.
        window.app()->settings()->setTerminalFontSize(15.0);
        QTRY_COMPARE(window.findVisible(QStringLiteral("terminalView"))->property("fontSize").toReal(), 15.0);
        QCOMPARE(onlyServer(window)->sessions().size(), 1);
        QVERIFY(!onlyServer(window)->sessions().front()->endedAt());
        // Escape belongs to the shell while the terminal has the keys.
        window.key(Qt::Key_Escape);
        QVERIFY(window.store()->terminalServer());
        // In the title bar's search field, Escape clears the search, then leaves the field; the
        // session goes on.
        QQuickItem *search = window.findVisible(QStringLiteral("searchField"));
        window.click(search);
        QTRY_VERIFY(search->hasActiveFocus());
        window.type(QStringLiteral("x"));
        QCOMPARE(window.store()->searchText(), QStringLiteral("x"));
        window.key(Qt::Key_Escape);
        QCOMPARE(window.store()->searchText(), QString());
        QVERIFY(search->hasActiveFocus());
        window.key(Qt::Key_Escape);
        QVERIFY(!search->hasActiveFocus());
        QVERIFY(window.store()->terminalServer());
        QVERIFY(!onlyServer(window)->sessions().front()->endedAt());

        window.key(Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_VERIFY(window.store()->terminalServer() == nullptr);
        QTRY_VERIFY(!window.findVisible(QStringLiteral("terminalPane")));
        const QList<SessionRecord *> records = onlyServer(window)->sessions();
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.front()->endReason(), SessionEndReason::userClosed);
        QVERIFY(records.front()->endedAt());
    }

    // A password server: ssh gets the password from the keyring through the askpass helper, and
    // it shows up nowhere on the screen.
    void passwordServerThroughTheKeyring()
    {
        REQUIRE_REAL_COMPONENT(m_whyKeyringMissing);
        ThrowawayAccount account;
        REQUIRE_REAL_COMPONENT(account.create());
        WindowFixture window([&](ModelContext *context) {
            serverAt(m_sshd->port())(context);
            Server *server = context->fetch<Server>()->front();
            server->setUsername(account.name());
            server->setAuthModeRaw(QStringLiteral("password"));
        });
        QVERIFY(window.show());
        // The askpass script reads the desktop keyring itself, not the window's.
        QVERIFY(SecretServiceKeyring().save(onlyServer(window)->id(), account.password()));
        SshdFixture::Client client;
        client.password = true;
        open(window, client);
        QTRY_VERIFY2_WITH_TIMEOUT(text(window, QStringLiteral("terminalStatus")) == QStringLiteral("已连接"),
                                  qPrintable(screen(window)), 30000);
        QTRY_VERIFY2_WITH_TIMEOUT(screen(window).contains(QLatin1Char('$')), qPrintable(screen(window)),
                                  10000);
        QVERIFY(!screen(window).contains(account.password()));
    }

    // The pane belongs to its server: opening another server's terminal ends the first session as
    // closed by the user and connects the second.
    void switchingServersEndsTheFirstSession()
    {
        WindowFixture window([this](ModelContext *context) {
            serverAt(m_sshd->port())(context);
            serverAt(m_sshd->port())(context);
        });
        QVERIFY(window.show());
        const auto servers = window.context()->fetch<Server>();
        Server *first = servers->at(0);
        Server *second = servers->at(1);
        openWith(window, first, {}, [&] { window.store()->openTerminal(first); });
        QTRY_VERIFY_WITH_TIMEOUT(first->lastConnectedAt().has_value(), 20000);

        openWith(window, second, {}, [&] { window.store()->openTerminal(second); });
        QTRY_VERIFY_WITH_TIMEOUT(second->lastConnectedAt().has_value(), 20000);
        QTRY_VERIFY(!first->sessions().isEmpty() && first->sessions().front()->endedAt().has_value());
        QCOMPARE(first->sessions().front()->endReason(), SessionEndReason::userClosed);
        QCOMPARE(window.store()->terminalServer(), second);
        QVERIFY(!second->sessions().front()->endedAt());
        window.store()->setTerminalServer(nullptr);
    }

    void endedSessionOffersReconnect()
    {
        WindowFixture window(serverAt(m_sshd->port()), QStringLiteral("dark"));
        QVERIFY(window.show());
        open(window, {});
        QTRY_VERIFY2_WITH_TIMEOUT(text(window, QStringLiteral("terminalStatus")) == QStringLiteral("已连接"),
                                  qPrintable(screen(window)), 20000);
        window.type(QStringLiteral("exit 3"));
        window.key(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(text(window, QStringLiteral("terminalStatus")),
                                  QStringLiteral("已断开 · exit 3"), 10000);
        QVERIFY(window.findVisible(QStringLiteral("terminalRetry")));
        QVERIFY(!window.grab(QStringLiteral("terminal-ended-dark")).isEmpty());
    }

    void refusedPortShowsTheHintAndRetries()
    {
        LocalListener closed(false);
        WindowFixture window(serverAt(closed.port()), QStringLiteral("light"));
        QVERIFY(window.show());
        open(window, {});
        QTRY_VERIFY_WITH_TIMEOUT(
            text(window, QStringLiteral("terminalStatus")).startsWith(QStringLiteral("连接失败 · ")), 20000);
        QVERIFY(
            screen(window).contains(QStringLiteral("提示：目标端口未开放或被拒绝，请检查端口与服务状态。")));
        QTRY_COMPARE(window.findVisible(QStringLiteral("terminalPane"))->opacity(), 1.0); // faded in
        QVERIFY(!window.grab(QStringLiteral("terminal-failed")).isEmpty());

        QQuickItem *retry = window.findVisible(QStringLiteral("terminalRetry"));
        QVERIFY(retry);
        window.click(retry);
        QTRY_COMPARE_WITH_TIMEOUT(onlyServer(window)->sessions().size(), 2, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(
            text(window, QStringLiteral("terminalStatus")).startsWith(QStringLiteral("连接失败 · ")), 20000);
    }

    // The README's picture of a session: the sample inventory, one of its servers pointed at the
    // local sshd, connected, with a command run.
    void terminalPictureForPeople()
    {
        const quint16 port = m_sshd->port();
        WindowFixture window([port](ModelContext *context) {
            SampleInventory::populate(context);
            const auto servers = context->fetch<Server>();
            if (!servers)
                qFatal("cannot read the sample inventory");
            for (Server *server : *servers) {
                if (server->name() == u"堡垒机") {
                    server->setHost(QStringLiteral("127.0.0.1"));
                    server->setPort(port);
                    server->setUsername(SshdFixture::currentUser());
                }
            }
        });
        QVERIFY(window.show());
        Server *server = nullptr;
        for (Server *candidate : window.store()->filteredServers()) {
            if (candidate->name() == u"堡垒机")
                server = candidate;
        }
        QVERIFY(server);
        window.store()->select(server);
        QTRY_VERIFY(window.findVisible(QStringLiteral("serverDetail")));
        openWith(window, server, {}, [&] { window.key(Qt::Key_Return, Qt::ControlModifier); });
        QTRY_VERIFY_WITH_TIMEOUT(text(window, QStringLiteral("terminalStatus")) == QStringLiteral("已连接"),
                                 20000);
        QTRY_VERIFY_WITH_TIMEOUT(
            screen(window).contains(QLatin1Char('$')) || screen(window).contains(QLatin1Char('#')), 10000);
        // The test's sshd logs verbosely into the session; the picture starts on a clean screen.
        window.type(QStringLiteral("clear"));
        window.key(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!screen(window).contains(QStringLiteral("debug1")) &&
                                     !screen(window).contains(QStringLiteral("clear")),
                                 10000);
        window.type(QStringLiteral("uname -sr; echo 运维值班：先看 /var/log/app"));
        window.key(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(screen(window).contains(QStringLiteral("运维值班：先看")), 10000);
        QVERIFY(!window.grab(QStringLiteral("main-terminal-light")).isEmpty());
        window.store()->setTerminalServer(nullptr);
    }
};

int main(int argc, char **argv)
{
    PrivateKeyring::reexecUnderPrivateBus(argc, argv);
    QApplication application(argc, argv);
    TestTerminalPane test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_terminalpane.moc"
