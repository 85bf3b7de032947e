/*
 * Runs the installed askpass script inside a PTYSession with the environment ssh would give it.
 * For each prompt it checks one of two outcomes. Either the stored password is written to the
 * answer file with nothing on the terminal, or the person is asked on the terminal and the typed
 * answer is hidden or echoed. initTestCase starts the private keyring and installs the script
 * once, and init stores the password for m_server before each row. Output crosses from the
 * session's reader thread through queued calls, which only the event loop spun by the QTRY waits
 * delivers.
 */
#include "PrivateKeyring.h"

#include "RealComponent.h"
#include "TestEnvironment.h"
#include "models/Server.h"
#include "services/AskPassInstaller.h"
#include "services/PTYSession.h"
#include "services/SecretServiceKeyring.h"

#include <QtTest>

#include <unistd.h>

// Which questions the askpass script answers from the keyring, and how every other one reaches the
// person: the real script, the real secret-tool and the test's own keyring, in a real terminal.
// The test plays both ssh (the script's parent, named by TIDEWICK_SSH_PID or not) and the person.
class TestAskPassPrompts : public QObject {
    Q_OBJECT

public:
    // keyring means the script answers by itself with no terminal output. typedHidden and
    // typedShown mean the test types an answer, which the terminal echoes only for typedShown.
    enum class Answer { keyring, typedHidden, typedShown };
    Q_ENUM(Answer)

private:
    std::unique_ptr<TestEnvironment> m_environment;
    std::unique_ptr<PrivateKeyring> m_keyring;
    // Whatever PrivateKeyring::start returned; init hands it to REQUIRE_REAL_COMPONENT before
    // touching the keyring.
    QString m_whyKeyringMissing;
    QString m_script;
    const QUuid m_server = QUuid::createUuid();
    // Cyrillic and CJK letters, so the password must pass through secret-tool, UTF-8 and the
    // answer file unchanged.
    const QString m_storedPassword = QStringLiteral("stored-Пароль-密码");

private slots:
    void initTestCase()
    {
        m_environment = std::make_unique<TestEnvironment>();
        m_keyring = std::make_unique<PrivateKeyring>();
        m_whyKeyringMissing = m_keyring->start();
        auto script = AskPassInstaller::ensureScript();
        QVERIFY(script);
        m_script = *script;
    }

    void cleanupTestCase() { m_keyring.reset(); }

    void init()
    {
        REQUIRE_REAL_COMPONENT(m_whyKeyringMissing);
        // Saved again before every row, so each run looks up the same password for m_server.
        QVERIFY(SecretServiceKeyring().save(m_server, m_storedPassword));
    }

    void answers_data()
    {
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<bool>("askedBySessionSsh");
        QTest::addColumn<QString>("promptKind");
        QTest::addColumn<Answer>("answer");
        QTest::addRow("its ssh's password prompt")
            << "deploy@db.example's password: " << true << "" << Answer::keyring;
        QTest::addRow("its ssh's keyboard-interactive password prompt")
            << "(deploy@db.example) Password: " << true << "" << Answer::keyring;
        QTest::addRow("the same prompt from another process (a jump host's ssh)")
            << "deploy@db.example's password: " << false << "" << Answer::typedHidden;
        QTest::addRow("another user") << "root@db.example's password: " << true << "" << Answer::typedHidden;
        // The user must match as a whole name: "deployer" starts with "deploy" and still goes to
        // the person.
        QTest::addRow("a user whose name starts like the server's")
            << "deployer@db.example's password: " << true << "" << Answer::typedHidden;
        QTest::addRow("another host")
            << "deploy@jump.example's password: " << true << "" << Answer::typedHidden;
        // Extra text in front of the password question is enough to send the prompt to the person.
        QTest::addRow("a message before the password prompt")
            << "(deploy@db.example) Your password expires in 3 days.\nPassword: " << true << ""
            << Answer::typedHidden;
        QTest::addRow("current password")
            << "(deploy@db.example) Current password: " << true << "" << Answer::typedHidden;
        QTest::addRow("new password")
            << "(deploy@db.example) New password: " << true << "" << Answer::typedHidden;
        QTest::addRow("one-time code")
            << "(deploy@db.example) Verification code: " << true << "" << Answer::typedHidden;
        QTest::addRow("security key PIN")
            << "Enter PIN for ED25519-SK key /home/deploy/.ssh/id_ed25519_sk: " << true << ""
            << Answer::typedHidden;
        QTest::addRow("key passphrase") << "Enter passphrase for key '/home/deploy/.ssh/id_ed25519': " << true
                                        << "" << Answer::typedHidden;
        QTest::addRow("new host key")
            << "The authenticity of host 'db.example (192.0.2.7)' can't be established.\n"
               "ED25519 key fingerprint is SHA256:abc.\n"
               "Are you sure you want to continue connecting (yes/no/[fingerprint])? "
            << true << "" << Answer::typedShown;
        // The prompt text equals the first row's, but with SSH_ASKPASS_PROMPT set to confirm it
        // becomes a question whose typed answer is echoed.
        QTest::addRow("a confirmation that looks like the password prompt")
            << "deploy@db.example's password: " << true << "confirm" << Answer::typedShown;
    }
    void answers()
    {
        QFETCH(QString, prompt);
        QFETCH(bool, askedBySessionSsh);
        QFETCH(QString, promptKind);
        QFETCH(Answer, answer);

        // One answer file per row, named by the data tag, so one row's output can never be read as
        // another's.
        const QString answerFile =
            m_environment->path(QStringLiteral("answer-%1").arg(QTest::currentDataTag()));
        QMap<QString, QString> environment{
            {"SSH_ASKPASS_REQUIRE", "force"},
            {"TIDEWICK_ACCOUNT", Server::keyringAccount(m_server)},
            {"TIDEWICK_SSH_USER", "deploy"},
            {"TIDEWICK_SSH_HOST", "db.example"},
            // The script's parent is this process, as ssh is the
            // parent of its askpass; or someone else.
            {"TIDEWICK_SSH_PID", QString::number(askedBySessionSsh ? ::getpid() : 1)}};
        // Set only when a row gives a kind; the other rows see the variable unset.
        if (!promptKind.isEmpty())
            environment.insert("SSH_ASKPASS_PROMPT", promptKind);
        // The shell replaces itself with the script, so this process stays the script's parent;
        // standard output goes to a file, as ssh reads the answer from a pipe.
        const QStringList arguments{"/bin/sh", "-c",   "exec \"$0\" \"$1\" >\"$2\"",
                                    m_script,  prompt, answerFile};
        QByteArray terminal;
        bool ended = false;
        QObject receiver; // what the reader thread hands over dies with this test function
        auto session = PTYSession::start(
            SSHLaunchConfiguration{arguments.front(), arguments, environment}, 80, 24,
            [&](QByteArray chunk) {
                // The chunk is captured by value and appended on this thread. The terminal buffer
                // is therefore touched only by the test thread, including inside the QTRY checks.
                QMetaObject::invokeMethod(
                    &receiver, [&terminal, chunk] { terminal += chunk; }, Qt::QueuedConnection);
            },
            [&](std::optional<int>) {
                // The exit status is ignored; only the end of the process is recorded.
                QMetaObject::invokeMethod(
                    &receiver, [&ended] { ended = true; }, Qt::QueuedConnection);
            });
        QVERIFY(session);

        const QByteArray typed = "typed-by-the-person";
        if (answer != Answer::keyring) {
            // The whole question is shown (the terminal turns line ends into CR LF) before the
            // answer is typed.
            const QByteArray shown = prompt.toUtf8().replace("\n", "\r\n");
            // Waits up to 10 seconds and prints everything shown so far if the question never
            // fully appears.
            QTRY_VERIFY2_WITH_TIMEOUT(terminal.contains(shown), terminal.constData(), 10000);
            // A carriage return, as the Enter key sends through a terminal; the answer file is
            // expected to receive the typed text with a single line feed.
            session->write(typed + "\r");
        }
        // For keyring rows nothing is typed; the script must finish on its own within the same 10
        // seconds.
        QTRY_VERIFY2_WITH_TIMEOUT(ended, terminal.constData(), 10000);

        QFile file(answerFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray given = file.readAll();
        // Whatever the row, the stored password must never appear on the terminal.
        QVERIFY(!terminal.contains(m_storedPassword.toUtf8()));
        if (answer == Answer::keyring) {
            // Trimmed, so a line end after the password neither fails nor is required.
            QCOMPARE(given.trimmed(), m_storedPassword.toUtf8());
            // No output at all, not even the question, when the keyring answers.
            QVERIFY2(terminal.isEmpty(), terminal.constData());
        } else {
            QCOMPARE(given, typed + "\n");
            // Echo is what separates the two typed kinds: the typed text is on the terminal for
            // typedShown and absent for typedHidden.
            QCOMPARE(terminal.contains(typed), answer == Answer::typedShown);
        }
    }
};

int main(int argc, char **argv)
{
    // Called first, with the raw arguments, before QCoreApplication or QTest sees them.
    PrivateKeyring::reexecUnderPrivateBus(argc, argv);
    QCoreApplication application(argc, argv);
    TestAskPassPrompts test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_askpassprompts.moc"
