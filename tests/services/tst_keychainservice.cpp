/*
 * Exercises SecretServiceKeyring against a real Secret Service on a private session bus. It also
 * drives full ssh password logins through TerminalSessionModel against a local sshd fixture. main
 * calls PrivateKeyring::reexecUnderPrivateBus before Qt starts. initTestCase starts the keyring
 * and keeps the string it returns, which init passes to REQUIRE_REAL_COMPONENT before every test.
 * Each test uses fresh UUIDs as server ids, so rows never share keyring items, and it removes what
 * it saved. The login tests check that the password reaches ssh only through the keyring lookup,
 * never through the client's arguments, environment or terminal output.
 */
#include "PrivateKeyring.h"

#include "RealComponent.h"
#include "RecordingTerminalSurface.h"
#include "SshdFixture.h"
#include "StoreFixture.h"
#include "TestEnvironment.h"
#include "app/TerminalSessionModel.h"
#include "models/Server.h"
#include "services/SecretServiceKeyring.h"

#include <QtTest>

// SecretServiceKeyring: passwords in a real Secret Service (the test's own gnome-keyring on a
// private bus), and a password login in which ssh reads the password through the askpass script
// and secret-tool.
class TestKeychainService : public QObject {
    Q_OBJECT

private:
    // Holds the directory tree that the store, the sshd fixture and the keyring use.
    std::unique_ptr<TestEnvironment> m_environment;
    std::unique_ptr<PrivateKeyring> m_keyring;
    // The value returned by PrivateKeyring::start, checked before every test by init.
    QString m_whyKeyringMissing;
    // One client is shared by all tests. Tests keep their data apart only by using new UUIDs.
    SecretServiceKeyring m_secretService;

    // What the askpass script runs, with the account its environment carries.
    static QByteArray secretToolLookup(const QUuid &server)
    {
        // Runs secret-tool lookup with the same service attribute, and the account string that
        // Server::keyringAccount derives from the id, then returns its raw standard output. The 10
        // s limit keeps a stuck lookup from hanging the test. After a timeout, whatever output has
        // arrived is returned.
        QProcess lookup;
        lookup.start(
            QStringLiteral("/usr/bin/secret-tool"),
            {"lookup", "service", "dev.kelvar.tidewick.password", "account", Server::keyringAccount(server)});
        lookup.waitForFinished(10000);
        return lookup.readAllStandardOutput();
    }

private slots:
    void initTestCase()
    {
        m_environment = std::make_unique<TestEnvironment>();
        m_keyring = std::make_unique<PrivateKeyring>();
        m_whyKeyringMissing = m_keyring->start();
    }

    // Destroys the private keyring once all tests have run, instead of leaving it until the test
    // object is destroyed.
    void cleanupTestCase() { m_keyring.reset(); }

    void init() { REQUIRE_REAL_COMPONENT(m_whyKeyringMissing); }

    void savesReplacesReadsAndDeletes_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addRow("ASCII") << "hunter2"
                               << "correct horse";
        // Chinese text and emoji check that UTF-8 survives both the Qt API and the secret-tool
        // command line.
        QTest::addRow("Chinese and emoji") << "运维密码-2026"
                                           << "新的密码 ✅ 🔑";
    }
    void savesReplacesReadsAndDeletes()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        const QUuid server = QUuid::createUuid();
        // A brand new UUID has no item, so the first read must come back empty.
        QVERIFY(!m_secretService.password(server));
        auto saved = m_secretService.save(server, first);
        // On failure the keyring's own description is printed. The ternary reads error() only when
        // the save did fail.
        QVERIFY2(saved, saved ? "" : qPrintable(saved.error().description()));
        QCOMPARE(m_secretService.password(server), std::optional<QString>(first));
        // Saving again under the same id replaces the item. The next read returns only the second
        // password, and so does the secret-tool lookup.
        QVERIFY(m_secretService.save(server, second));
        QCOMPARE(m_secretService.password(server), std::optional<QString>(second));
        // What the askpass script will run finds the same single item.
        QCOMPARE(secretToolLookup(server), second.toUtf8());
        m_secretService.remove(server);
        QVERIFY(!m_secretService.password(server));
        m_secretService.remove(server); // a missing item is not an error
    }

    void accountsAreSeparate()
    {
        const QUuid a = QUuid::createUuid();
        const QUuid b = QUuid::createUuid();
        QVERIFY(m_secretService.save(a, "for a"));
        QVERIFY(m_secretService.save(b, "for b"));
        // Removing a must leave b intact, so items are told apart by account and not by the
        // service attribute alone.
        m_secretService.remove(a);
        QVERIFY(!m_secretService.password(a));
        QCOMPARE(m_secretService.password(b), std::optional<QString>("for b"));
    }

    void passwordLoginThroughAskPass()
    {
        ThrowawayAccount account;
        // create and start return a reason string when they cannot set things up, and
        // REQUIRE_REAL_COMPONENT receives that string.
        REQUIRE_REAL_COMPONENT(account.create());
        SshdFixture sshd;
        REQUIRE_REAL_COMPONENT(sshd.start(m_environment->path("sshd")));

        // Each login test opens its own store file under the test environment.
        auto container = openStore(m_environment->path("store/Tidewick.sqlite"));
        QVERIFY(container);
        auto *server = new Server;
        server->setHost("127.0.0.1");
        server->setPort(sshd.port());
        server->setUsername(account.name());
        server->setAuthModeRaw("password");
        // The server is inserted and saved first, so that its id exists before the password is
        // stored under that id.
        container->mainContext()->insert(server);
        QVERIFY(container->mainContext()->save());
        // The password goes only into the keyring, so the session below can reach it only through
        // the askpass path.
        QVERIFY(m_secretService.save(server->id(), account.password()));

        RecordingTerminalSurface view;
        TerminalSessionModel session(server, container->mainContext(), 10);
        SshdFixture::Client client;
        client.password = true;
        // client.password selects the fixture's password-login client.
        session.setProgram(sshd.clientProgram(client));
        session.attach(&view);
        QSignalSpy phase(&session, &TerminalSessionModel::phaseChanged);
        // Waits until connected. Any phase other than connecting, such as failed, fails the test
        // at once. Each wait allows 30 s and prints the terminal transcript on failure.
        while (session.phase() != TerminalSessionModel::Phase::connected) {
            QVERIFY2(session.phase() == TerminalSessionModel::Phase::connecting, view.transcript.constData());
            QVERIFY2(phase.wait(30000), view.transcript.constData());
        }
        // A successful login must set lastConnectedAt on the server.
        QVERIFY(server->lastConnectedAt());

        // The password is in no argument and no variable of the client.
        const QString pid = QString::number(session.childProcessId());
        // Reads the ssh child's /proc cmdline and environ. Neither may contain the password, and
        // environ must carry the keyring account variable that the askpass side uses for its
        // lookup.
        for (const char *file : {"cmdline", "environ"}) {
            QFile proc(QStringLiteral("/proc/%1/%2").arg(pid, QLatin1String(file)));
            QVERIFY(proc.open(QIODevice::ReadOnly));
            const QByteArray content = proc.readAll();
            QVERIFY(!content.contains(account.password().toUtf8()));
            if (QByteArray(file) == "environ")
                QVERIFY(content.contains("TIDEWICK_ACCOUNT=" + server->keyringAccount().toUtf8()));
        }
        // The password must not be echoed into the terminal transcript either.
        QVERIFY(!view.transcript.contains(account.password().toUtf8()));

        // Ends the remote shell with code 3. Getting that code back proves the login reached a
        // real remote shell.
        session.send("exit 3\r");
        while (session.phase() == TerminalSessionModel::Phase::connected)
            QVERIFY2(phase.wait(30000), view.transcript.constData());
        QCOMPARE(session.exitCode(), std::optional<int>(3));
        m_secretService.remove(server->id());
    }

    // The first connection to a password server whose host key ssh does not know yet: ssh's own
    // question reaches the terminal, the person types "yes", and the password login follows. With
    // a wrong password ssh gives up after its own tries instead of asking for ever.
    void firstConnectionAsksAboutTheHostKeyInTheTerminal_data()
    {
        // Each row needs its own sshd directory, store file and keyring item, so the paths below
        // include the row's value.
        QTest::addColumn<bool>("rightPassword");
        QTest::addRow("right password") << true;
        QTest::addRow("wrong password") << false;
    }
    void firstConnectionAsksAboutTheHostKeyInTheTerminal()
    {
        QFETCH(bool, rightPassword);
        ThrowawayAccount account;
        REQUIRE_REAL_COMPONENT(account.create());
        SshdFixture sshd;
        REQUIRE_REAL_COMPONENT(
            sshd.start(m_environment->path(QStringLiteral("sshd-new-host-%1").arg(rightPassword))));

        auto container =
            openStore(m_environment->path(QStringLiteral("store-%1/Tidewick.sqlite").arg(rightPassword)));
        QVERIFY(container);
        auto *server = new Server;
        server->setHost("127.0.0.1");
        server->setPort(sshd.port());
        server->setUsername(account.name());
        server->setAuthModeRaw("password");
        container->mainContext()->insert(server);
        QVERIFY(container->mainContext()->save());
        QVERIFY(
            m_secretService.save(server->id(), rightPassword ? account.password() : QStringLiteral("wrong")));

        RecordingTerminalSurface view;
        TerminalSessionModel session(server, container->mainContext(), 10);
        SshdFixture::Client client;
        client.password = true;
        // unknownHostKey sets up the fixture client so that ssh does not yet know the server's key
        // and asks its own question.
        client.unknownHostKey = true;
        session.setProgram(sshd.clientProgram(client));
        session.attach(&view);
        QSignalSpy fed(&view, &RecordingTerminalSurface::fed);
        const QByteArray question = "Are you sure you want to continue connecting (yes/no/[fingerprint])? ";
        // Waits on the fed signal until the exact question text has reached the terminal. Before
        // that, the session is expected to still be connecting.
        while (!view.transcript.contains(question))
            QVERIFY2(fed.wait(30000), view.transcript.constData());
        QVERIFY(view.transcript.contains("The authenticity of host '[127.0.0.1]:"));
        QCOMPARE(session.phase(), TerminalSessionModel::Phase::connecting);
        // The answer is typed into the terminal as a person would type it, which lets ssh record
        // the key and go on to the password.
        session.send("yes\r");

        const auto expected =
            rightPassword ? TerminalSessionModel::Phase::connected : TerminalSessionModel::Phase::failed;
        // The spy is created after the answer, so it sees only the phase changes that follow it.
        // The loop allows connecting until the expected phase arrives.
        QSignalSpy phase(&session, &TerminalSessionModel::phaseChanged);
        while (session.phase() != expected) {
            QVERIFY2(session.phase() == TerminalSessionModel::Phase::connecting, view.transcript.constData());
            QVERIFY2(phase.wait(30000), view.transcript.constData());
        }
        QCOMPARE(view.transcript.count(question), 1); // asked once, never answered with the password
        QVERIFY(!view.transcript.contains(account.password().toUtf8()));
        // The fixture's first client known_hosts file must now hold the bracketed [host]:port
        // entry that ssh writes for a non-default port.
        QFile knownHosts(sshd.path(QStringLiteral("client%1.known_hosts").arg(1)));
        QVERIFY(knownHosts.open(QIODevice::ReadOnly));
        QVERIFY(knownHosts.readAll().contains("[127.0.0.1]:" + QByteArray::number(sshd.port())));
        if (rightPassword) {
            QVERIFY(server->lastConnectedAt());
            session.send("exit 3\r");
            while (session.phase() == TerminalSessionModel::Phase::connected)
                QVERIFY2(phase.wait(30000), view.transcript.constData());
            QCOMPARE(session.exitCode(), std::optional<int>(3));
        } else {
            QVERIFY(!server->lastConnectedAt());
            // With a wrong password, ssh stops after its own tries, and the failure message
            // reports exit code 255.
            QCOMPARE(session.failureMessage(), QStringLiteral("ssh 退出码 255"));
            QVERIFY2(view.transcript.contains("Permission denied"), view.transcript.constData());
        }
        m_secretService.remove(server->id());
    }
};

int main(int argc, char **argv)
{
    // Called before QCoreApplication is created, so it runs before any Qt setup. That is why main
    // is written out by hand instead of using a QTEST macro.
    PrivateKeyring::reexecUnderPrivateBus(argc, argv);
    QCoreApplication application(argc, argv);
    TestKeychainService test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_keychainservice.moc"
