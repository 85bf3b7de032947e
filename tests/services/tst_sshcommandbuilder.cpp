/*
 * Tests how a Server's fields become an ssh invocation. launchConfiguration gives the argument
 * vector, environment and pid variable for an interactive session; bannerProbeConfiguration gives
 * a non-interactive one through the jump hosts; sshCommand gives shell-quoted text a user can
 * copy. A helper builds detached servers from user, host, port, auth mode and key path, and
 * setJumpServer links them into chains whose hops become nested ProxyCommand options. The tests
 * compare exact strings, so any change to quoting, "%" doubling or argument order shows up here.
 */
#include "TestEnvironment.h"
#include "models/Server.h"
#include "services/SSHCommandBuilder.h"

#include <QtTest>

#include <pwd.h>
#include <unistd.h>

// The ssh launch vector and environment, and the copyable command text, of a server.
class TestSSHCommandBuilder : public QObject {
    Q_OBJECT

private:
    // Created once in initTestCase and kept for the whole run, not rebuilt for each test.
    std::unique_ptr<TestEnvironment> m_environment;

    // Returns a Server owned by the caller and attached to no store; the auth mode is set through
    // its raw string form via rawValue.
    static std::unique_ptr<Server> server(const QString &user, const QString &host, qint64 port,
                                          AuthMode mode, const std::optional<QString> &keyPath)
    {
        auto server = std::make_unique<Server>();
        server->setUsername(user);
        server->setHost(host);
        server->setPort(port);
        server->setAuthModeRaw(rawValue(mode));
        server->setPrivateKeyPath(keyPath);
        return server;
    }

    // The value expected in TIDEWICK_ACCOUNT: the server's UUID without braces, in upper case,
    // which environment() also checks against an 8-4-4-4-12 hex pattern.
    static QString accountOf(const Server &server)
    {
        return server.id().toString(QUuid::WithoutBraces).toUpper();
    }

private slots:
    void initTestCase() { m_environment = std::make_unique<TestEnvironment>(); }

    // Each row gives the key arguments expected between the ConnectTimeout option and "--". An
    // invalid QVariant means no key path at all and an empty QString means a set but empty one;
    // neither may produce "-i".
    void launchArguments_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QVariant>("keyPath");
        QTest::addColumn<qint64>("port");
        QTest::addColumn<QStringList>("keyArguments");
        const QString home = qEnvironmentVariable("HOME");
        QTest::addRow("key agent without a key path")
            << int(AuthMode::keyAgent) << QVariant() << qint64(22) << QStringList();
        QTest::addRow("key agent with an empty key path")
            << int(AuthMode::keyAgent) << QVariant(QString()) << qint64(22) << QStringList();
        QTest::addRow("absolute key path unchanged")
            << int(AuthMode::keyAgent) << QVariant(QStringLiteral("/etc/ssh/key")) << qint64(2222)
            << QStringList{"-i", "/etc/ssh/key"};
        // Only the leading "~" is replaced, by $HOME as read here, so "~/k" becomes home + "/k"; a
        // relative path is passed on as written.
        QTest::addRow("tilde key path expanded") << int(AuthMode::keyAgent) << QVariant(QStringLiteral("~/k"))
                                                 << qint64(22) << QStringList{"-i", home + "/k"};
        QTest::addRow("relative key path unchanged")
            << int(AuthMode::keyAgent) << QVariant(QStringLiteral("keys/id")) << qint64(22)
            << QStringList{"-i", "keys/id"};
        // A password server gets no "-i" at launch even with a key path set; the copyable command
        // still shows that key, as the "password mode keeps the key" row below checks.
        QTest::addRow("password mode never passes a key")
            << int(AuthMode::password) << QVariant(QStringLiteral("~/k")) << qint64(22) << QStringList();
    }
    void launchArguments()
    {
        QFETCH(int, mode);
        QFETCH(QVariant, keyPath);
        QFETCH(qint64, port);
        QFETCH(QStringList, keyArguments);
        // isValid() separates "no path" (nullopt) from an empty string, so the two key agent rows
        // test different inputs.
        auto s = server("deploy", "10.0.0.5", port, AuthMode(mode),
                        keyPath.isValid() ? std::optional<QString>(keyPath.toString()) : std::nullopt);
        const SSHLaunchConfiguration configuration =
            SSHCommandBuilder::launchConfiguration(*s, std::nullopt, 10);
        QCOMPARE(configuration.executable, QStringLiteral("/usr/bin/ssh"));
        // The order is fixed: the executable as the first element, "-tt" to force a terminal, the
        // port (written even when 22), the timeout, any key options, then "--" and user@host.
        const QStringList expected =
            QStringList{"/usr/bin/ssh", "-tt", "-p", QString::number(port), "-o", "ConnectTimeout=10"} +
            keyArguments + QStringList{"--", "deploy@10.0.0.5"};
        QCOMPARE(configuration.arguments, expected);
    }

    // Spaces and a leading dash in the destination; as separate process arguments they need no
    // quoting, and "--" keeps "-oProxyCommand=..." from being read as an option.
    void destinationStaysOneArgumentAfterDoubleDash_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("host");
        QTest::addRow("space in host and user") << "de ploy"
                                                << "my host";
        QTest::addRow("option-like user") << "-oProxyCommand=touch /tmp/x"
                                          << "h";
    }
    void destinationStaysOneArgumentAfterDoubleDash()
    {
        QFETCH(QString, user);
        QFETCH(QString, host);
        auto s = server(user, host, 22, AuthMode::keyAgent, std::nullopt);
        const QStringList arguments = SSHCommandBuilder::launchConfiguration(*s, std::nullopt, 10).arguments;
        // The last two arguments must be exactly "--" and the unaltered user@host, so the launch
        // vector neither splits nor escapes the destination.
        QCOMPARE(arguments.mid(arguments.size() - 2), (QStringList{"--", user + "@" + host}));
    }

    void connectTimeoutPassedThrough()
    {
        auto s = server("u", "h", 22, AuthMode::keyAgent, std::nullopt);
        // A timeout of 0 is written as given, not dropped or replaced by a default.
        QVERIFY(SSHCommandBuilder::launchConfiguration(*s, std::nullopt, 0)
                    .arguments.contains("ConnectTimeout=0"));
        QVERIFY(SSHCommandBuilder::launchConfiguration(*s, std::nullopt, 75)
                    .arguments.contains("ConnectTimeout=75"));
    }

    // An askpass path sets SSH_ASKPASS for a key server too, which a password jump host needs; the
    // TIDEWICK_ variables and the pid variable belong only to a target that itself uses a
    // password.
    void environment_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("withAskPass");
        QTest::addColumn<bool>("expectsAskPass");
        QTest::addColumn<bool>("expectsOwnVariables");
        QTest::addRow("password with askpass") << int(AuthMode::password) << true << true << true;
        QTest::addRow("password without askpass") << int(AuthMode::password) << false << false << false;
        // A key server behind a password jump host: askpass for the hop, nothing of its own.
        QTest::addRow("key agent given an askpass path") << int(AuthMode::keyAgent) << true << true << false;
    }
    void environment()
    {
        QFETCH(int, mode);
        QFETCH(bool, withAskPass);
        QFETCH(bool, expectsAskPass);
        QFETCH(bool, expectsOwnVariables);
        auto s = server("u", "h", 22, AuthMode(mode), std::nullopt);
        const SSHLaunchConfiguration configuration = SSHCommandBuilder::launchConfiguration(
            *s, withAskPass ? std::optional<QString>("/a/askpass.sh") : std::nullopt, 10);
        const auto &environment = configuration.environment;
        // TERM and LANG are always present, and the map must match exactly, so any extra variable
        // fails the test.
        QMap<QString, QString> expected{{"TERM", "xterm-256color"}, {"LANG", "en_US.UTF-8"}};
        if (expectsAskPass) {
            expected.insert("SSH_ASKPASS", "/a/askpass.sh");
            expected.insert("SSH_ASKPASS_REQUIRE", "force");
        }
        if (expectsOwnVariables) {
            expected.insert("TIDEWICK_ACCOUNT", accountOf(*s));
            expected.insert("TIDEWICK_SSH_USER", "u");
            expected.insert("TIDEWICK_SSH_HOST", "h");
        }
        QCOMPARE(environment, expected);
        // ownPidVariable is named only when the target logs in with a password and an askpass path
        // is given; otherwise it is empty.
        QCOMPARE(configuration.ownPidVariable,
                 expectsOwnVariables ? QStringLiteral("TIDEWICK_SSH_PID") : QString());
        if (expectsOwnVariables)
            QVERIFY(QRegularExpression("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$")
                        .match(environment["TIDEWICK_ACCOUNT"])
                        .hasMatch());
    }

    // Through a key hop: the hop's own port and key, the next host as ssh resolved it, the
    // user's config still in force; ssh runs the ProxyCommand with a POSIX shell.
    void launchThroughOneHop()
    {
        auto jump = server("ops", "bastion", 2200, AuthMode::keyAgent, QStringLiteral("/k/j"));
        jump->setPrivateKeyPath(QStringLiteral("/k/j"));
        auto s = server("deploy", "10.0.0.5", 22, AuthMode::keyAgent, std::nullopt);
        s->setJumpServer(jump.get());
        const SSHLaunchConfiguration configuration =
            SSHCommandBuilder::launchConfiguration(*s, std::nullopt, 10);
        // The hop becomes one ProxyCommand string with the hop's own port 2200, the same timeout
        // and its key; "-W '[%h]:%p'" leaves ssh to fill in the target host and port it resolved,
        // and the user's config is not bypassed by any "-F" option.
        QCOMPARE(
            configuration.arguments,
            (QStringList{
                "/usr/bin/ssh", "-tt", "-p", "22", "-o", "ConnectTimeout=10", "-o",
                "ProxyCommand=/usr/bin/ssh -p 2200 -o ConnectTimeout=10 -i /k/j -W '[%h]:%p' -- ops@bastion",
                "--", "deploy@10.0.0.5"}));
        // SHELL is set because ssh runs the ProxyCommand through $SHELL; the quoting inside it is
        // sh syntax whatever the user's login shell is.
        QCOMPARE(configuration.environment.value("SHELL"), QStringLiteral("/bin/sh"));
        QVERIFY(!configuration.environment.contains("SSH_ASKPASS"));
        // Neither the target nor its hop uses a password, so no askpass variable is set and
        // usesPassword is false.
        QVERIFY(!SSHCommandBuilder::usesPassword(*s));
    }

    // Two hops, the one next to the target a password hop: it gets its own askpass variables and
    // learns its pid from its shell; the first hop, one level deeper, has them cleared, and its
    // "%" tokens are doubled once more.
    void launchThroughTwoHopsWithAPasswordHop()
    {
        auto edge = server("ops", "edge", 22, AuthMode::keyAgent, std::nullopt);
        auto bastion = server("root", "10.1.0.2", 2222, AuthMode::password, std::nullopt);
        bastion->setJumpServer(edge.get());
        auto s = server("deploy", "10.0.0.5", 22, AuthMode::keyAgent, std::nullopt);
        s->setJumpServer(bastion.get());
        QVERIFY(SSHCommandBuilder::usesPassword(*s));
        const SSHLaunchConfiguration configuration =
            SSHCommandBuilder::launchConfiguration(*s, QStringLiteral("/a/askpass.sh"), 10);
        // The edge hop's command sits inside the bastion's single-quoted ProxyCommand, so its own
        // quotes become '\'' and %h/%p become %%h/%%p; the outer token expansion turns them back
        // into %h and %p for the bastion's ssh. "env -u" removes the TIDEWICK_ variables so the
        // edge hop's ssh does not inherit the bastion's.
        const QString first =
            "/usr/bin/env -u TIDEWICK_SSH_PID -u TIDEWICK_ACCOUNT -u TIDEWICK_SSH_USER -u "
            "TIDEWICK_SSH_HOST /usr/bin/ssh -p 22 -o ConnectTimeout=10 -W '\\''[%%h]:%%p'\\'' -- ops@edge";
        // The bastion's account, user and host ride in front of its ssh via env, with $$ as the
        // pid of the shell that runs the command; they are not in the launch environment, as the
        // checks below confirm.
        const QString expected =
            "ProxyCommand=/usr/bin/env TIDEWICK_SSH_PID=$$ TIDEWICK_ACCOUNT=" + accountOf(*bastion) +
            " TIDEWICK_SSH_USER=root TIDEWICK_SSH_HOST=10.1.0.2 /usr/bin/ssh -p 2222 -o "
            "ConnectTimeout=10 -o 'ProxyCommand=" +
            first + "' -W '[%h]:%p' -- root@10.1.0.2";
        // Index 7 is the value after the second "-o": executable, -tt, -p, 22, -o,
        // ConnectTimeout=10, -o, then the ProxyCommand.
        QCOMPARE(configuration.arguments.at(7), expected);
        QCOMPARE(configuration.environment.value("SSH_ASKPASS"), QStringLiteral("/a/askpass.sh"));
        QVERIFY(!configuration.environment.contains("TIDEWICK_ACCOUNT"));
        // The target itself uses a key, so no top-level pid variable is set even though a hop uses
        // a password.
        QVERIFY(configuration.ownPidVariable.isEmpty());
    }

    // The probe's ssh logs in to the last hop (its own user, port and key) through the hops before
    // it, every one of them in BatchMode, and forwards to the target's SSH port; nothing may ask.
    // A hostile target host stays one word after "-W", never a shell word.
    void bannerProbeThroughTwoHops()
    {
        auto edge = server("ops", "edge", 2200, AuthMode::keyAgent, QStringLiteral("/k/edge"));
        auto bastion = server("root", "10.1.0.2", 2222, AuthMode::keyAgent, QStringLiteral("/k/b"));
        bastion->setJumpServer(edge.get());
        auto s = server("deploy", "h;$(touch x) %p", 2022, AuthMode::password, std::nullopt);
        s->setJumpServer(bastion.get());
        const SSHLaunchConfiguration configuration = SSHCommandBuilder::bannerProbeConfiguration(*s, 4);
        // This hop's command is a direct argument of the probe's ssh, not nested in another
        // ProxyCommand, so it keeps single "%" tokens and needs no extra quoting.
        const QString first =
            "ProxyCommand=/usr/bin/ssh -p 2200 -o ConnectTimeout=4 -o BatchMode=yes -i /k/edge "
            "-W '[%h]:%p' -- ops@edge";
        // The probe logs in to the bastion with its own user, port 2222 and key /k/b, and -W
        // forwards to the target's host and port 2022. The hostile host is one bracketed argument
        // that no shell parses. There is no "-tt" and no target user, because the probe never logs
        // in to the target.
        QCOMPARE(
            configuration.arguments,
            (QStringList{"/usr/bin/ssh", "-o", "BatchMode=yes", "-o", "ConnectTimeout=4", "-p", "2222", "-i",
                         "/k/b", "-o", first, "-W", "[h;$(touch x) %p]:2022", "--", "root@10.1.0.2"}));
        QCOMPARE(configuration.environment.value("SHELL"), QStringLiteral("/bin/sh"));
        // SSH_ASKPASS_REQUIRE=never, together with BatchMode on each ssh, means no prompt can
        // appear and the probe cannot wait for input.
        QCOMPARE(configuration.environment.value("SSH_ASKPASS_REQUIRE"), QStringLiteral("never"));
        QVERIFY(!configuration.environment.contains("SSH_ASKPASS"));
        // A server with no jump host yields an empty argument list, so the probe is only built
        // through hops.
        QVERIFY(SSHCommandBuilder::bannerProbeConfiguration(*edge, 4).arguments.isEmpty());
    }

    // usesPassword is true when either the target or its jump host uses password mode, false only
    // when both use the key agent.
    void usesPassword_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("hop");
        QTest::addColumn<bool>("expected");
        QTest::addRow("key target, key hop") << int(AuthMode::keyAgent) << int(AuthMode::keyAgent) << false;
        QTest::addRow("password target, key hop")
            << int(AuthMode::password) << int(AuthMode::keyAgent) << true;
        QTest::addRow("key target, password hop")
            << int(AuthMode::keyAgent) << int(AuthMode::password) << true;
    }
    void usesPassword()
    {
        QFETCH(int, target);
        QFETCH(int, hop);
        QFETCH(bool, expected);
        auto jump = server("j", "jump", 22, AuthMode(hop), std::nullopt);
        auto s = server("u", "h", 22, AuthMode(target), std::nullopt);
        s->setJumpServer(jump.get());
        QCOMPARE(SSHCommandBuilder::usesPassword(*s), expected);
    }

    // Unlike the launch vector, this text is pasted into a shell. A word with shell characters,
    // spaces or non-ASCII characters is wrapped in single quotes, an embedded quote becomes '\'',
    // and "--" is added only when the destination starts with a dash.
    void copyableCommand_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("host");
        QTest::addColumn<qint64>("port");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QVariant>("keyPath");
        QTest::addColumn<QString>("expected");
        const QString home = qEnvironmentVariable("HOME");
        QTest::addRow("port and expanded key")
            << "deploy"
            << "10.0.0.5" << qint64(2222) << int(AuthMode::keyAgent) << QVariant("~/.ssh/id_ed25519")
            << "ssh -p 2222 -i " + home + "/.ssh/id_ed25519 deploy@10.0.0.5";
        QTest::addRow("port 22 still written") << "root"
                                               << "db.example.cn" << qint64(22) << int(AuthMode::keyAgent)
                                               << QVariant() << "ssh -p 22 root@db.example.cn";
        QTest::addRow("empty key path")
            << "u"
            << "h" << qint64(22) << int(AuthMode::keyAgent) << QVariant(QString()) << "ssh -p 22 u@h";
        // Unlike launchConfiguration, the copyable text keeps the key path for a password server.
        QTest::addRow("password mode keeps the key")
            << "u"
            << "h" << qint64(22) << int(AuthMode::password) << QVariant("/etc/ssh/key")
            << "ssh -p 22 -i /etc/ssh/key u@h";
        QTest::addRow("space quoted")
            << "de ploy"
            << "h" << qint64(22) << int(AuthMode::keyAgent) << QVariant() << "ssh -p 22 'de ploy@h'";
        QTest::addRow("shell characters quoted")
            << "u"
            << "h;rm -rf ~" << qint64(22) << int(AuthMode::keyAgent) << QVariant("/k$(id)")
            << "ssh -p 22 -i '/k$(id)' 'u@h;rm -rf ~'";
        // "o'brien@h" becomes 'o'\''brien@h': the first quote closes, \' adds a literal quote, and
        // a new quote opens the rest.
        QTest::addRow("single quote escaped")
            << "o'brien"
            << "h" << qint64(22) << int(AuthMode::keyAgent) << QVariant() << "ssh -p 22 'o'\\''brien@h'";
        QTest::addRow("option-like destination") << "-oProxyCommand=x"
                                                 << "h" << qint64(22) << int(AuthMode::keyAgent) << QVariant()
                                                 << "ssh -p 22 -- -oProxyCommand=x@h";
        QTest::addRow("non-ASCII quoted")
            << "运维"
            << "h" << qint64(22) << int(AuthMode::keyAgent) << QVariant() << "ssh -p 22 '运维@h'";
    }
    void copyableCommand()
    {
        QFETCH(QString, user);
        QFETCH(QString, host);
        QFETCH(qint64, port);
        QFETCH(int, mode);
        QFETCH(QVariant, keyPath);
        QFETCH(QString, expected);
        auto s = server(user, host, port, AuthMode(mode),
                        keyPath.isValid() ? std::optional<QString>(keyPath.toString()) : std::nullopt);
        QCOMPARE(s->sshCommand(), expected);
    }

    // The copied ProxyCommand is itself single-quoted, so its inner quotes appear as '\''. The hop
    // is a password server, yet only its port and destination are written.
    void copyableCommandThroughJumpHosts_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("expected");
        // A plain host leaves %h for ssh to fill in with the host it resolved.
        QTest::addRow("plain host: ssh resolves it")
            << "10.0.0.5"
            << "ssh -p 22 -o 'ProxyCommand=ssh -p 2200 -W '\\''[%h]:%p'\\'' -- ops@bastion' u@10.0.0.5";
        // A host with shell characters is written literally into the -W value and quoted; if it
        // came through %h, ssh would paste it into a shell command.
        QTest::addRow("shell characters in the host are written, never pasted by ssh")
            << "h;id"
            << "ssh -p 22 -o 'ProxyCommand=ssh -p 2200 -W '\\''[h;id]'\\'':%p -- ops@bastion' 'u@h;id'";
        // A literal "%h" in the host is doubled to "%%h" so ssh's token expansion gives back the
        // text instead of the host name; the destination word keeps it single.
        QTest::addRow("percent in the host is doubled for ssh")
            << "h%h x"
            << "ssh -p 22 -o 'ProxyCommand=ssh -p 2200 -W '\\''[h%%h x]'\\'':%p -- ops@bastion' 'u@h%h x'";
    }
    void copyableCommandThroughJumpHosts()
    {
        QFETCH(QString, host);
        QFETCH(QString, expected);
        auto jump = server("ops", "bastion", 2200, AuthMode::password, std::nullopt);
        auto s = server("u", host, 22, AuthMode::keyAgent, std::nullopt);
        QSignalSpy spy(s.get(), &Server::sshCommandChanged);
        s->setJumpServer(jump.get());
        // Linking a jump host must emit sshCommandChanged exactly once.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(s->sshCommand(), expected);
    }

    void commandTextFollowsEdits()
    {
        auto s = server("u", "h", 22, AuthMode::keyAgent, std::nullopt);
        QSignalSpy spy(s.get(), &Server::sshCommandChanged);
        s->setPort(2200);
        s->setHost("h2");
        s->setUsername("v");
        s->setPrivateKeyPath(QStringLiteral("/k"));
        s->setNotes("not part of the command");
        // Five setters ran, but notes are not part of the command, so only four change signals are
        // expected.
        QCOMPARE(spy.count(), 4);
        QCOMPARE(s->sshCommand(), QStringLiteral("ssh -p 2200 -i /k v@h2"));
    }

    // "~name/..." is resolved through the password database to that user's home directory; an
    // unknown user leaves the path unchanged. Index 7 is the value after "-i": executable, -tt,
    // -p, 22, -o, ConnectTimeout=10, -i, path.
    void tildeOfNamedUser()
    {
        passwd *me = ::getpwuid(::getuid());
        QVERIFY(me);
        const QString name = QString::fromLocal8Bit(me->pw_name);
        auto s = server("u", "h", 22, AuthMode::keyAgent, "~" + name + "/.ssh/k");
        QCOMPARE(SSHCommandBuilder::launchConfiguration(*s, std::nullopt, 10).arguments.at(7),
                 QString::fromLocal8Bit(me->pw_dir) + "/.ssh/k");
        s->setPrivateKeyPath(QStringLiteral("~no-such-user-tidewick/k"));
        QCOMPARE(SSHCommandBuilder::launchConfiguration(*s, std::nullopt, 10).arguments.at(7),
                 QStringLiteral("~no-such-user-tidewick/k"));
    }
};

QTEST_GUILESS_MAIN(TestSSHCommandBuilder)
#include "tst_sshcommandbuilder.moc"
