/*
 * Runs jump-host tests end to end. Each test starts real sshd fixtures on loopback addresses and
 * stores Server records chained through jumpServer in a fresh store. It then drives a
 * TerminalSessionModel, a ProbeRunner or a shell running the copied command, and checks the
 * transcript, probe results and each hop's sshd log for the forwarded channel. init() opens a new
 * store per test and cleanup() drops it with the sshds, so fixture indices follow start order
 * within one test. The same binary also acts as a fake ssh: main() hands over to fakeSsh() when
 * the fake-ssh log variable is set.
 */
#include "SessionEndToEnd.h"

#include "LocalListener.h"
#include "RealComponent.h"
#include "SshdFixture.h"
#include "StoreFixture.h"
#include "app/AppStore.h"
#include "app/ProbeRunner.h"
#include "services/SSHCommandBuilder.h"
#include "services/SecretServiceKeyring.h"

#include <QtTest>

#include <vector>

#include <unistd.h>

// Servers behind jump hosts, through the session model, the pseudo-terminal, the real ssh client
// and real sshds: the jump hosts listen on 127.0.0.2 and up, the target on 127.0.0.1, and every
// jump host's log must show the channel it forwarded, so no test passes by connecting directly.
class TestJumpHostEndToEnd : public QObject, SessionEndToEnd {
    Q_OBJECT

    std::unique_ptr<ModelContainer> m_container;
    std::vector<std::unique_ptr<SshdFixture>> m_sshds;
    int m_folders = 0;

    // Each call takes the next number of a counter shared by all names. Two calls with "sshd"
    // therefore give different paths, such as sshd2 and sshd3, and fixtures never share a folder.
    QString folder(const QString &name) { return m_environment->path(name + QString::number(++m_folders)); }

    // Starts an sshd of the test on the address; why it cannot run, or empty.
    QString startSshd(const QString &address, SshdFixture::ServerOptions options = {})
    {
        // The fixture is kept in m_sshds before start() even if starting fails, so indices stay in
        // start order.
        options.listenAddress = address;
        m_sshds.push_back(std::make_unique<SshdFixture>());
        return m_sshds.back()->start(folder(QStringLiteral("sshd")), options);
    }
    SshdFixture &sshd(int index) { return *m_sshds.at(index); }

    // Inserts the record into the main context without saving. connect(), or the test itself,
    // saves before anything is launched. jump may be null for a direct server.
    Server *addServer(const QString &name, const QString &address, int port, const QString &user,
                      AuthMode mode, Server *jump, const std::optional<QString> &keyPath = std::nullopt)
    {
        auto *server = new Server;
        server->setName(name);
        server->setHost(address);
        server->setPort(port);
        server->setUsername(user);
        server->setAuthModeRaw(rawValue(mode));
        server->setPrivateKeyPath(keyPath);
        server->setJumpServer(jump);
        m_container->mainContext()->insert(server);
        return server;
    }
    Server *addServer(const QString &name, const SshdFixture &fixture, const QString &user, AuthMode mode,
                      Server *jump)
    {
        // Only key-agent servers get the fixture's client_key path; password servers get no key
        // path at all.
        return addServer(name, fixture.address(), fixture.port(), user, mode, jump,
                         mode == AuthMode::keyAgent ? std::optional(fixture.path("client_key"))
                                                    : std::nullopt);
    }

    bool savePassword(const Server &server, const QString &password)
    {
        // True only if the keyring accepted the password under the server's id.
        return SecretServiceKeyring().save(server.id(), password).hasValue();
    }

    std::unique_ptr<TerminalSessionModel> connect(Server *server, const QString &program)
    {
        // Saves the pending servers first. A failed save yields a null session, which every caller
        // checks.
        if (!m_container->mainContext()->save())
            return nullptr;
        auto session = std::make_unique<TerminalSessionModel>(server, m_container->mainContext(), 10);
        session->setProgram(program);
        // The session's output goes to m_view, whose transcript the assertions search and print on
        // failure.
        session->attach(&m_view);
        return session;
    }

    // With its recording script in a folder of its own.
    QString recordingPamStack(const QString &received, bool realPasswords)
    {
        // The recorder script gets a unique .sh path. received is the file the sshd's PAM stack
        // writes what it was given into.
        return SessionEndToEnd::recordingPamStack(folder(QStringLiteral("recorder")) + QStringLiteral(".sh"),
                                                  received, realPasswords);
    }

    static QByteArray readFile(const QString &path)
    {
        // If the file cannot be opened, this returns empty data, so a missing record fails a
        // contains() check.
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

private slots:
    // The keyring is started once for all tests; the password tests check m_whyKeyringMissing
    // before using it.
    void initTestCase() { startKeyring(); }
    void cleanupTestCase() { stopKeyring(); }

    void init()
    {
        // A new store file per test, so servers from an earlier test never appear.
        m_container = openStore(folder(QStringLiteral("store")) + QStringLiteral("/Tidewick.sqlite"));
        QVERIFY(m_container);
        clearView();
    }

    void cleanup()
    {
        // Drops the store and the sshd fixtures, so the next test starts empty and its own first
        // sshd becomes sshd(0).
        m_container.reset();
        m_sshds.clear();
    }

    void keyChain_data()
    {
        QTest::addColumn<int>("hops");
        QTest::addRow("one jump host") << 1;
        QTest::addRow("three jump hosts") << 3;
    }
    void keyChain()
    {
        QFETCH(int, hops);
        // Started first so that it is sshd(0), the target, on 127.0.0.1.
        REQUIRE_REAL_COMPONENT(startSshd(QStringLiteral("127.0.0.1")));
        SshdFixture::Client client;
        Server *previous = nullptr;
        // Hop n listens on 127.0.0.(n+1) and jumps through hop n−1. With hops = 3 the route is
        // jump1 → jump2 → jump3 → target, and jump3 is the target's own jumpServer.
        for (int hop = 1; hop <= hops; ++hop) {
            REQUIRE_REAL_COMPONENT(startSshd(QStringLiteral("127.0.0.%1").arg(hop + 1)));
            previous = addServer(QStringLiteral("jump%1").arg(hop), sshd(hop), SshdFixture::currentUser(),
                                 AuthMode::keyAgent, previous);
            // Each hop's host key goes into the client's known hosts so no host-key question stops
            // the connection.
            client.otherKnownHosts << sshd(hop).knownHostLine();
        }
        Server *target = addServer(QStringLiteral("target"), sshd(0), SshdFixture::currentUser(),
                                   AuthMode::keyAgent, previous);
        // One chain entry per loop iteration.
        QCOMPARE(target->jumpChain().size(), hops);

        auto session = connect(target, sshd(0).clientProgram(client));
        QVERIFY(session);
        QVERIFY2(waitForPhase(*session, TerminalSessionModel::Phase::connected),
                 m_view.transcript.constData());
        // A distinct exit code shows the command ran on the target and its status came back
        // through every hop.
        session->send("exit 3\r");
        QVERIFY2(waitForPhase(*session, TerminalSessionModel::Phase::ended), m_view.transcript.constData());
        QCOMPARE(session->exitCode(), std::optional<int>(3));
        // Each hop forwarded to the next one, the last to the target.
        for (int hop = 1; hop <= hops; ++hop) {
            // With hops = 3: hop 1 must log a channel to sshd(2), hop 2 to sshd(3), and hop 3 to
            // sshd(0).
            const SshdFixture &next = hop == hops ? sshd(0) : sshd(hop + 1);
            QVERIFY2(sshd(hop).waitForLog(SshdFixture::forwardedChannel(next.address(), next.port())),
                     sshd(hop).log().constData());
        }
    }

    // The jump host logs in with its keyring password, at its own prompt, which never reaches the
    // person; the target with its key.
    void passwordJumpHostKeyTarget()
    {
        REQUIRE_REAL_COMPONENT(m_whyKeyringMissing);
        // The jump host logs in as this account, whose password the keyring supplies.
        ThrowawayAccount account;
        REQUIRE_REAL_COMPONENT(account.create());
        const QString received = folder(QStringLiteral("received"));
        REQUIRE_REAL_COMPONENT(startSshd(QStringLiteral("127.0.0.1")));
        // Through the recording PAM stack, the jump host's sshd writes what it receives into
        // received.
        REQUIRE_REAL_COMPONENT(startSshd(QStringLiteral("127.0.0.2"), {recordingPamStack(received, true)}));
        Server *jump =
            addServer(QStringLiteral("bastion"), sshd(1), account.name(), AuthMode::password, nullptr);
        Server *target =
            addServer(QStringLiteral("app"), sshd(0), SshdFixture::currentUser(), AuthMode::keyAgent, jump);
        QVERIFY(savePassword(*jump, account.password()));

        SshdFixture::Client client;
        client.otherKnownHosts << sshd(1).knownHostLine();
        // For the jump host only, the client tries passwords once and no other method, so its
        // login depends on the single answer given at its prompt.
        client.hostBlocks =
            QStringLiteral("Host 127.0.0.2\n  PubkeyAuthentication no\n  PasswordAuthentication yes\n"
                           "  KbdInteractiveAuthentication no\n  PreferredAuthentications password\n"
                           "  NumberOfPasswordPrompts 1\n");
        auto session = connect(target, sshd(0).clientProgram(client));
        QVERIFY(session);
        QVERIFY2(waitForPhase(*session, TerminalSessionModel::Phase::connected),
                 m_view.transcript.constData());
        QVERIFY2(sshd(1).waitForLog(SshdFixture::forwardedChannel(sshd(0).address(), sshd(0).port())),
                 sshd(1).log().constData());
        // The password reached the jump host's sshd, yet neither its prompt nor the password
        // appears in the transcript.
        QVERIFY(readFile(received).contains(account.password().toUtf8()));
        QVERIFY2(!m_view.transcript.contains("password: "), m_view.transcript.constData());
        QVERIFY(!m_view.transcript.contains(account.password().toUtf8()));
        session->send("exit 3\r");
        QVERIFY2(waitForPhase(*session, TerminalSessionModel::Phase::ended), m_view.transcript.constData());
    }

    // The target's keyring password answers only the target's prompt: the key jump host also asks
    // a password after the key (its sshd records what it receives), and that question goes to the
    // person.
    void passwordTargetKeyJumpHost()
    {
        REQUIRE_REAL_COMPONENT(m_whyKeyringMissing);
        ThrowawayAccount account;
        REQUIRE_REAL_COMPONENT(account.create());
        const QString received = folder(QStringLiteral("received"));
        REQUIRE_REAL_COMPONENT(startSshd(QStringLiteral("127.0.0.1")));
        SshdFixture::ServerOptions jumpOptions{recordingPamStack(received, false)};
        // Requires both methods in that order, so the jump host asks for a password only after the
        // key succeeds.
        jumpOptions.authenticationMethods = QStringLiteral("publickey,password");
        REQUIRE_REAL_COMPONENT(startSshd(QStringLiteral("127.0.0.2"), jumpOptions));
        Server *jump = addServer(QStringLiteral("bastion"), sshd(1), SshdFixture::currentUser(),
                                 AuthMode::keyAgent, nullptr);
        Server *target = addServer(QStringLiteral("db"), sshd(0), account.name(), AuthMode::password, jump);
        QVERIFY(savePassword(*target, account.password()));

        SshdFixture::Client client;
        client.password = true;
        client.otherKnownHosts << sshd(1).knownHostLine();
        client.hostBlocks =
            QStringLiteral("Host 127.0.0.2\n  PubkeyAuthentication yes\n  PasswordAuthentication yes\n"
                           "  PreferredAuthentications publickey,password\n"
                           "  NumberOfPasswordPrompts 1\n");
        auto session = connect(target, sshd(0).clientProgram(client));
        QVERIFY(session);
        // Waiting for this prompt in the transcript shows the jump host's question reached the
        // person instead of being answered from the keyring.
        const QByteArray jumpQuestion = SshdFixture::currentUser().toUtf8() + "@127.0.0.2's password: ";
        QVERIFY2(waitForTranscript(jumpQuestion), m_view.transcript.constData());
        session->send("typed-for-the-jump-host\r");
        QVERIFY2(waitForPhase(*session, TerminalSessionModel::Phase::connected),
                 m_view.transcript.constData());
        // The target's prompt never shows, since its keyring password answered it.
        QVERIFY(!m_view.transcript.contains(account.name().toUtf8() + "@127.0.0.1's password: "));
        QVERIFY2(sshd(1).waitForLog(SshdFixture::forwardedChannel(sshd(0).address(), sshd(0).port())),
                 sshd(1).log().constData());
        // The jump host received only what was typed, never the target's password.
        const QByteArray recorded = readFile(received);
        QVERIFY2(recorded.contains("typed-for-the-jump-host"), recorded.constData());
        QVERIFY(!recorded.contains(account.password().toUtf8()));
        // Neither the typed text nor the target's password is echoed into the transcript.
        QVERIFY(!m_view.transcript.contains("typed-for-the-jump-host"));
        QVERIFY(!m_view.transcript.contains(account.password().toUtf8()));
        session->send("exit 3\r");
        QVERIFY2(waitForPhase(*session, TerminalSessionModel::Phase::ended), m_view.transcript.constData());
    }

    void refusedJumpHostIsNamedInTheHint()
    {
        REQUIRE_REAL_COMPONENT(startSshd(QStringLiteral("127.0.0.1")));
        LocalListener closed(false); // its port, on 127.0.0.2, where nothing listens
        Server *jump = addServer(QStringLiteral("bastion"), QStringLiteral("127.0.0.2"), closed.port(),
                                 SshdFixture::currentUser(), AuthMode::keyAgent, nullptr);
        Server *target =
            addServer(QStringLiteral("app"), sshd(0), SshdFixture::currentUser(), AuthMode::keyAgent, jump);
        auto session = connect(target, sshd(0).clientProgram({}));
        QVERIFY(session);
        // The refused first hop ends the session in the failed phase, and the hint names the hop
        // by its stored name.
        QVERIFY2(waitForPhase(*session, TerminalSessionModel::Phase::failed), m_view.transcript.constData());
        QVERIFY2(m_view.transcript.contains(
                     "提示：跳板机「bastion」：目标端口未开放或被拒绝，请检查端口与服务状态。"),
                 m_view.transcript.constData());
    }

    // The probe of a server behind jump hosts: its banner fetched through a chain of key logins (the
    // last hop's log shows the forwarded channel, so it did not connect directly), a refused
    // target through a working chain, and the first hop measured in its place when a hop has a
    // password or its login fails.
    void probeThroughTheChain_data()
    {
        QTest::addColumn<QString>("hopLogin"); // "key", "password" or "refused key"
        QTest::addColumn<int>("hops");
        QTest::addColumn<bool>("targetListens");
        QTest::addColumn<QString>("expected"); // "banner", "unreachable" or "first hop"
        QTest::addRow("key jump host") << "key" << 1 << true << "banner";
        QTest::addRow("two key jump hosts") << "key" << 2 << true << "banner";
        QTest::addRow("refused target through a working chain") << "key" << 1 << false << "unreachable";
        QTest::addRow("password jump host") << "password" << 1 << true << "first hop";
        QTest::addRow("key the jump host refuses") << "refused key" << 1 << true << "first hop";
    }
    void probeThroughTheChain()
    {
        QFETCH(QString, hopLogin);
        QFETCH(int, hops);
        QFETCH(bool, targetListens);
        QFETCH(QString, expected);
        REQUIRE_REAL_COMPONENT(startSshd(QStringLiteral("127.0.0.1")));
        SshdFixture::Client client;
        Server *previous = nullptr;
        for (int hop = 1; hop <= hops; ++hop) {
            REQUIRE_REAL_COMPONENT(startSshd(QStringLiteral("127.0.0.%1").arg(hop + 1)));
            // Every hop gets the same login kind, so the "password" row has a password hop for the
            // probe to meet.
            const AuthMode mode = hopLogin == "password" ? AuthMode::password : AuthMode::keyAgent;
            previous = addServer(QStringLiteral("jump%1").arg(hop), sshd(hop), SshdFixture::currentUser(),
                                 mode, previous);
            if (hopLogin == "refused key") // a key of the test that no jump host authorizes
                previous->setPrivateKeyPath(sshd(hop).path("other_host_key"));
            client.otherKnownHosts << sshd(hop).knownHostLine();
        }
        LocalListener closed(false);
        const int targetPort = targetListens ? sshd(0).port() : closed.port();
        Server *target = addServer(QStringLiteral("target"), QStringLiteral("127.0.0.1"), targetPort,
                                   SshdFixture::currentUser(), AuthMode::password, previous);
        QVERIFY(m_container->mainContext()->save());

        AppStore store;
        ProbeRunner runner;
        runner.setStore(&store);
        runner.setContext(m_container->mainContext());
        // The runner uses the test's client program, which trusts the hops' host keys.
        runner.setSshProgram(sshd(0).clientProgram(client));
        QSignalSpy finished(&runner, &ProbeRunner::finished);
        runner.probe(target);
        // Waits up to 60 s. Every row then expects lastProbeAt to be set, whatever the outcome.
        QVERIFY(finished.wait(60000));
        QVERIFY(target->lastProbeAt());
        const QString toast = store.toast().value_or(QString());
        // sshd(hops) is the hop that forwards to the target.
        SshdFixture &lastHop = sshd(hops);
        // Latency is set, there is no route text, and the last hop logged the forward, so the
        // banner came through the chain.
        if (expected == "banner") {
            QVERIFY2(target->lastLatencyMs(), qPrintable(toast));
            QCOMPARE(toast, QStringLiteral("已连通 · %1 ms").arg(*target->lastLatencyMs()));
            QCOMPARE(target->probeRouteText(), QString());
            QVERIFY2(
                lastHop.waitForLog(SshdFixture::forwardedChannel(QStringLiteral("127.0.0.1"), targetPort)),
                lastHop.log().constData());
        } else if (expected == "unreachable") {
            QVERIFY(!target->lastLatencyMs());
            QCOMPARE(toast, QStringLiteral("无法连接到 127.0.0.1:%1").arg(targetPort));
            QCOMPARE(target->probeRouteText(), QString());
            QVERIFY2(
                lastHop.waitForLog(SshdFixture::forwardedChannel(QStringLiteral("127.0.0.1"), targetPort)),
                lastHop.log().constData());
        } else {
            QVERIFY(target->lastLatencyMs());
            QCOMPARE(target->probeRouteText(), QStringLiteral("经由 jump1 检测"));
            QCOMPARE(toast, QStringLiteral("经由 jump1 检测 · 已连通 · %1 ms").arg(*target->lastLatencyMs()));
            QVERIFY(!lastHop.log().contains(
                SshdFixture::forwardedChannel(QStringLiteral("127.0.0.1"), targetPort)));
        }
    }

    // The copied command ("复制"), pasted into a real shell, reaches the target through the jump host.
    void copiedCommandRunsInAShell()
    {
        REQUIRE_REAL_COMPONENT(startSshd(QStringLiteral("127.0.0.1")));
        REQUIRE_REAL_COMPONENT(startSshd(QStringLiteral("127.0.0.2")));
        Server *jump = addServer(QStringLiteral("bastion"), sshd(1), SshdFixture::currentUser(),
                                 AuthMode::keyAgent, nullptr);
        Server *target =
            addServer(QStringLiteral("app"), sshd(0), SshdFixture::currentUser(), AuthMode::keyAgent, jump);
        SshdFixture::Client client;
        client.otherKnownHosts << sshd(1).knownHostLine();
        const QString bin = folder(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(bin));
        // A symlink named ssh, put first on PATH, makes the copied command's plain ssh resolve to
        // the test's client program.
        QVERIFY(QFile::link(sshd(0).clientProgram(client), bin + QStringLiteral("/ssh")));

        QProcess shell;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PATH"),
                           bin + QLatin1Char(':') + environment.value(QStringLiteral("PATH")));
        // ssh runs a ProxyCommand through $SHELL, so the shell is pinned to /bin/sh.
        environment.insert(QStringLiteral("SHELL"), QStringLiteral("/bin/sh"));
        shell.setProcessEnvironment(environment);
        // The copied command is followed by a remote command. Its output must come back as the
        // only standard output, with exit status 0.
        shell.start(QStringLiteral("/bin/sh"),
                    {QStringLiteral("-c"), target->sshCommand() + " echo copied-ok"});
        QVERIFY(shell.waitForFinished(30000));
        QCOMPARE(shell.readAllStandardOutput(), QByteArray("copied-ok\n"));
        QCOMPARE(shell.exitCode(), 0);
        QVERIFY2(sshd(1).waitForLog(SshdFixture::forwardedChannel(sshd(0).address(), sshd(0).port())),
                 sshd(1).log().constData());
    }

    // Quotes, "$()", ";", spaces, "%" and a leading "-" in every field of the jump hosts of a
    // three-hop chain. The real ssh runs the generated ProxyCommand; each hop's "ssh" is this test
    // program in the role of fakeSsh() below, which records what it was given and runs its own
    // ProxyCommand as ssh does (the real client refuses such hosts before it would). Nothing but
    // the hops runs, and each hop gets its fields exactly.
    void hostileFieldsRunNothing_data()
    {
        QTest::addColumn<bool>("copied");
        QTest::addRow("launched by Tidewick") << false;
        QTest::addRow("copied into a shell") << true;
    }
    void hostileFieldsRunNothing()
    {
        QFETCH(bool, copied);
        REQUIRE_REAL_COMPONENT(startSshd(QStringLiteral("127.0.0.1"))); // for its client configuration
        const QString markers = folder(QStringLiteral("markers"));
        QVERIFY(QDir().mkpath(markers));
        // Builds "$(touch markers/mN)". Any marker file that appears means some field was run as
        // shell code.
        const auto touch = [&markers](int n) {
            return QStringLiteral("$(touch %1/m%2)").arg(markers).arg(n);
        };
        // first's host, user and key path each carry an injection. The leading "-" in host and
        // user would be read as options if passed unguarded.
        Server *first = addServer(
            QStringLiteral("first"), QStringLiteral("-h1;touch ") + markers + "/m1", 2201,
            QStringLiteral("-oProxyCommand=touch ") + markers + QStringLiteral("/m2"), AuthMode::keyAgent,
            nullptr, QStringLiteral("/k'") + touch(3) + QStringLiteral("'; touch ") + markers + "/m4");
        Server *second = addServer(QStringLiteral("second"), QStringLiteral("'h2'\"") + touch(5) + "\" %h",
                                   2202, QStringLiteral("u2`touch ") + markers + QStringLiteral("/m6`"),
                                   AuthMode::keyAgent, first);
        Server *third = addServer(
            QStringLiteral("third"), QStringLiteral("h3 ") + touch(7) + QStringLiteral("%%p;x"), 2203,
            QStringLiteral("u3;touch ") + markers + QStringLiteral("/m8"), AuthMode::password, second);
        Server *target = addServer(QStringLiteral("target"), QStringLiteral("127.0.0.1"), 2204,
                                   SshdFixture::currentUser(), AuthMode::keyAgent, third);
        QVERIFY(m_container->mainContext()->save());

        const QString log = folder(QStringLiteral("argv"));
        const QString bin = folder(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(bin));
        const QString fake = bin + QStringLiteral("/ssh");
        // Running this test binary under the name ssh. Because the fake-ssh log variable is set in
        // its environment, main() turns each run into fakeSsh().
        QVERIFY(QFile::link(QCoreApplication::applicationFilePath(), fake));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TIDEWICK_FAKE_SSH_LOG"), log);
        // Used by fakeSsh() when it sees no -W, that is, for the client of the target itself.
        environment.insert(QStringLiteral("TIDEWICK_FAKE_SSH_REAL"), sshd(0).clientProgram({}));
        environment.insert(QStringLiteral("SHELL"), QStringLiteral("/bin/sh"));
        QProcess process;
        if (copied) {
            // In the copied case, the shell's plain ssh resolves to the fake one through PATH.
            // fakeSsh() then hands it to the real client.
            environment.insert(QStringLiteral("PATH"), bin + QLatin1Char(':') + environment.value("PATH"));
            process.setProcessEnvironment(environment);
            process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), target->sshCommand() + " true"});
        } else {
            const SSHLaunchConfiguration configuration =
                SSHCommandBuilder::launchConfiguration(*target, QStringLiteral("/bin/false"), 10, fake);
            // The configuration's own variables are layered over the system environment, so the
            // hops see what a real launch would set.
            for (auto it = configuration.environment.cbegin(); it != configuration.environment.cend(); ++it)
                environment.insert(it.key(), it.value());
            process.setProcessEnvironment(environment);
            // mid(1) drops the first argument, taken as the program name, and runs the real client
            // in its place.
            process.start(sshd(0).clientProgram({}), configuration.arguments.mid(1));
        }
        QVERIFY(process.waitForFinished(30000));
        const QByteArray errors = process.readAllStandardError();
        // No marker file, hidden ones included, means no injected command ran.
        QCOMPARE(QDir(markers).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList());

        // The record of each hop's ssh, by its destination.
        QMap<QString, QStringList> runs;
        QStringList run;
        // Each record is NUL-separated fields ending in "--end--". Its last field before that is
        // the user@host destination, which becomes the map key.
        for (const QByteArray &argument : readFile(log).split('\0')) {
            if (argument == "--end--") {
                runs.insert(run.last(), run);
                run.clear();
            } else {
                run << QString::fromUtf8(argument);
            }
        }
        // Finds the hop's run by username@host. It checks that -W forwards to "[next host]:next
        // port" followed by "--", and that -p carries the hop's port. In the first two fields,
        // only a hop with its own password sees its user and this process's pid.
        const auto expectHop = [&](const Server *hop, const Server *next, bool ownPassword) {
            const QStringList arguments = runs.value(hop->username() + QLatin1Char('@') + hop->host());
            QVERIFY2(!arguments.isEmpty(), errors.constData());
            const qsizetype forward = arguments.indexOf(QStringLiteral("-W"));
            QVERIFY2(forward > 0, qPrintable(arguments.join(" | ")));
            QCOMPARE(arguments.at(forward + 1),
                     QStringLiteral("[%1]:%2").arg(next->host()).arg(next->port()));
            QCOMPARE(arguments.at(arguments.indexOf(QStringLiteral("-p")) + 1), QString::number(hop->port()));
            QCOMPARE(arguments.at(forward + 2), QStringLiteral("--"));
            QCOMPARE(arguments.at(0),
                     ownPassword ? QStringLiteral("user=") + hop->username() : QStringLiteral("user="));
            QCOMPARE(arguments.at(1), ownPassword ? QStringLiteral("ownpid=yes") : QStringLiteral("ownpid="));
        };
        // third is the only password hop. When copied, it too must record empty askpass fields.
        expectHop(third, target, !copied);
        expectHop(second, third, false);
        expectHop(first, second, false);
        // A failed check inside expectHop only leaves the lambda, so the test stops here before
        // indexing the arguments of a missing run.
        if (QTest::currentTestFailed())
            return;
        const QStringList firstArguments = runs.value(first->username() + QLatin1Char('@') + first->host());
        // The key path, quotes and $() included, reaches first's ssh unchanged right after -i.
        QCOMPARE(firstArguments.at(firstArguments.indexOf(QStringLiteral("-i")) + 1),
                 *first->privateKeyPath());
    }
};

// A hop's ssh for hostileFieldsRunNothing: records the askpass variables it sees and its arguments
// in TIDEWICK_FAKE_SSH_LOG (each NUL-terminated, then "--end--"), then runs its ProxyCommand the
// way ssh does (%% %h %p expanded, "exec" before it, $SHELL -c) or ends as a refused connection.
// Without "-W" it is the client of the target and runs the real one.
static int fakeSsh(char **argv)
{
    QStringList arguments;
    for (char **argument = argv + 1; *argument; ++argument)
        arguments << QString::fromLocal8Bit(*argument);
    // Without -W this is the client of the target, reached through PATH in the copied case. It
    // execs the real client with the same argv; 127 is returned only if exec fails.
    if (!arguments.contains(QStringLiteral("-W"))) {
        const QByteArray real = qgetenv("TIDEWICK_FAKE_SSH_REAL");
        ::execv(real.constData(), argv);
        return 127;
    }
    QFile log(qEnvironmentVariable("TIDEWICK_FAKE_SSH_LOG"));
    if (!log.open(QIODevice::Append))
        return 127;
    // "ownpid=yes" only when the pid variable names this very process.
    const bool ownPid = qgetenv("TIDEWICK_SSH_PID") == QByteArray::number(::getpid());
    const QStringList record =
        QStringList{QStringLiteral("user=") + qEnvironmentVariable("TIDEWICK_SSH_USER"),
                    ownPid ? QStringLiteral("ownpid=yes") : QStringLiteral("ownpid=")} +
        arguments + QStringList{QStringLiteral("--end--")};
    for (const QString &field : record)
        log.write(field.toLocal8Bit() + '\0');
    log.close();
    QString proxy;
    // Scans for "-o ProxyCommand=…" pairs and keeps the last one found.
    for (qsizetype i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments.at(i) == QLatin1String("-o") &&
            arguments.at(i + 1).startsWith(QLatin1String("ProxyCommand=")))
            proxy = arguments.at(i + 1).mid(qsizetype(sizeof("ProxyCommand=") - 1));
    }
    // No ProxyCommand means no hop before this one, so it ends with 255, the status ssh gives for
    // a failed connection.
    if (proxy.isEmpty())
        return 255;
    // The text after the last '@' of the destination, so "u@h" gives "h" even if the user held an
    // '@'.
    const QString host = arguments.last().section(QLatin1Char('@'), -1);
    const QString port = arguments.at(arguments.indexOf(QStringLiteral("-p")) + 1);
    QString expanded;
    // With host h and port 22, "nc %h %p %%" becomes "nc h 22 %". A '%' before any other
    // character, or at the end, is copied as is.
    for (qsizetype i = 0; i < proxy.size(); ++i) {
        const QChar token = i + 1 < proxy.size() ? proxy.at(i + 1) : QChar();
        if (proxy.at(i) != QLatin1Char('%') || (token != 'h' && token != 'p' && token != '%')) {
            expanded += proxy.at(i);
            continue;
        }
        expanded += token == 'h' ? host : token == 'p' ? port : QStringLiteral("%");
        ++i;
    }
    // "exec" replaces the shell with the proxy, as ssh does; the shell gets the command through
    // -c.
    const QByteArray command = "exec " + expanded.toLocal8Bit();
    ::execl("/bin/sh", "sh", "-c", command.constData(), static_cast<char *>(nullptr));
    return 127;
}

int main(int argc, char **argv)
{
    // Checked before anything else, so a hop's process never reaches the private-bus step or the
    // test run.
    if (qEnvironmentVariableIsSet("TIDEWICK_FAKE_SSH_LOG"))
        return fakeSsh(argv);
    PrivateKeyring::reexecUnderPrivateBus(argc, argv);
    QCoreApplication application(argc, argv);
    TestJumpHostEndToEnd test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_jumphost_e2e.moc"
