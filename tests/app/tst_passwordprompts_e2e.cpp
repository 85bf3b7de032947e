#include "SessionEndToEnd.h"

#include "RealComponent.h"
#include "SshdFixture.h"
#include "StoreFixture.h"
#include "services/SecretServiceKeyring.h"

#include <QtTest>

// A password server's keyring password reaches only that server's own password prompt, through the
// real ssh client, the askpass script and the test's own keyring: never a jump host that asks the
// very same question, and whatever the person types at a forwarded prompt never shows.
class TestPasswordPromptsEndToEnd : public QObject, SessionEndToEnd {
    Q_OBJECT

    std::unique_ptr<ModelContainer> m_container;

    // A password server for the account on the sshd's port, its password in the keyring.
    Server *passwordServer(const ThrowawayAccount &account, int port)
    {
        m_container = openStore(m_environment->path(
            QStringLiteral("store-%1/Tidewick.sqlite").arg(QTest::currentTestFunction())));
        if (!m_container)
            return nullptr;
        auto *server = new Server;
        server->setHost(QStringLiteral("127.0.0.1"));
        server->setPort(port);
        server->setUsername(account.name());
        server->setAuthModeRaw(QStringLiteral("password"));
        m_container->mainContext()->insert(server);
        if (!m_container->mainContext()->save() ||
            !SecretServiceKeyring().save(server->id(), account.password()))
            return nullptr;
        return server;
    }

private slots:
    void initTestCase() { startKeyring(); }
    void cleanupTestCase() { stopKeyring(); }

    void init()
    {
        REQUIRE_REAL_COMPONENT(m_whyKeyringMissing);
        clearView();
    }

    void cleanup() { m_container.reset(); }

    // The user's ssh configuration sends the server through a jump host whose sshd records every
    // password it is given. The jump host's ssh inherits the askpass settings and asks exactly what
    // the server's own ssh asks ("<user>@127.0.0.1's password: "): it must go to the person.
    void jumpHostNeverReceivesTheStoredPassword()
    {
        ThrowawayAccount account;
        REQUIRE_REAL_COMPONENT(account.create());
        const QString folder = m_environment->path(QStringLiteral("jump"));
        QVERIFY(QDir().mkpath(folder));
        const QString received = folder + QStringLiteral("/received");
        SshdFixture jump;
        REQUIRE_REAL_COMPONENT(
            jump.start(folder, {recordingPamStack(folder + QStringLiteral("/record.sh"), received, false)}));
        SshdFixture target;
        REQUIRE_REAL_COMPONENT(target.start(m_environment->path(QStringLiteral("target"))));
        Server *server = passwordServer(account, target.port());
        QVERIFY(server);

        SshdFixture::Client client;
        client.password = true;
        client.hostBlocks = QStringLiteral("Host jumpbox\n  HostName 127.0.0.1\n  Port %1\n  User %2\n"
                                           "  StrictHostKeyChecking no\n  UserKnownHostsFile /dev/null\n"
                                           "  LogLevel ERROR\nHost 127.0.0.1\n  ProxyJump jumpbox\n")
                                .arg(jump.port())
                                .arg(account.name());
        TerminalSessionModel session(server, m_container->mainContext(), 10);
        session.setProgram(target.clientProgram(client));
        session.attach(&m_view);

        const QByteArray question = account.name().toUtf8() + "@127.0.0.1's password: ";
        QVERIFY2(waitForTranscript(question), m_view.transcript.constData());
        session.send("typed-for-the-jump-host\r");
        QVERIFY2(waitForPhase(session, TerminalSessionModel::Phase::connected),
                 m_view.transcript.constData());
        QCOMPARE(m_view.transcript.count(question), 1); // the server's own prompt was answered quietly

        QFile record(received);
        QVERIFY(record.open(QIODevice::ReadOnly));
        const QByteArray recorded = record.readAll();
        QVERIFY2(recorded.contains("typed-for-the-jump-host"), recorded.constData());
        QVERIFY(!recorded.contains(account.password().toUtf8()));
        QVERIFY(!m_view.transcript.contains("typed-for-the-jump-host"));
        QVERIFY(!m_view.transcript.contains(account.password().toUtf8()));
        session.send("exit 3\r");
        QVERIFY2(waitForPhase(session, TerminalSessionModel::Phase::ended), m_view.transcript.constData());
    }

    // PAM shows a message before its prompt (an expiry warning): ssh puts both into one question,
    // which is not the plain password prompt, so the person answers it, and without echo.
    void messageBeforeThePromptIsAnsweredWithoutEcho()
    {
        ThrowawayAccount account;
        REQUIRE_REAL_COMPONENT(account.create());
        SshdFixture sshd;
        REQUIRE_REAL_COMPONENT(
            sshd.start(m_environment->path(QStringLiteral("pam")),
                       {QStringLiteral("auth required pam_echo.so Your password expires in 3 days.\n"
                                       "auth required pam_unix.so\naccount required pam_permit.so\n"
                                       "session required pam_permit.so\npassword required pam_deny.so\n"),
                        true}));
        Server *server = passwordServer(account, sshd.port());
        QVERIFY(server);

        SshdFixture::Client client;
        client.password = true;
        client.keyboardInteractive = true;
        TerminalSessionModel session(server, m_container->mainContext(), 10);
        session.setProgram(sshd.clientProgram(client));
        session.attach(&m_view);

        QVERIFY2(waitForTranscript("Your password expires in 3 days.\r\nPassword: "),
                 m_view.transcript.constData());
        session.send(account.password().toUtf8() + "\r");
        QVERIFY2(waitForPhase(session, TerminalSessionModel::Phase::connected),
                 m_view.transcript.constData());
        QVERIFY2(!m_view.transcript.contains(account.password().toUtf8()), m_view.transcript.constData());
        session.send("exit 3\r");
        QVERIFY2(waitForPhase(session, TerminalSessionModel::Phase::ended), m_view.transcript.constData());
        QVERIFY(!m_view.transcript.contains(account.password().toUtf8()));
    }
};

int main(int argc, char **argv)
{
    PrivateKeyring::reexecUnderPrivateBus(argc, argv);
    QCoreApplication application(argc, argv);
    TestPasswordPromptsEndToEnd test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_passwordprompts_e2e.moc"
