/*
 * Drives TerminalSessionModel with small shell scripts standing in for ssh, each written by
 * script() into a fresh TestEnvironment. model() makes the script, sets it as the program, and
 * normally attaches the shared RecordingTerminalSurface. The tests then follow the phase with
 * waitForPhase and check the transcript, failure message, exit code, SessionRecord and the
 * server's lastConnectedAt. init builds a new environment and store holding one saved server for
 * every test, and cleanup drops both in that order.
 */
#include "RecordingTerminalSurface.h"
#include "StoreFixture.h"
#include "TestClock.h"
#include "TestEnvironment.h"
#include "app/TerminalSessionModel.h"

#include <QtTest>

#include <sys/ioctl.h>

// The life of one connection attempt, with a small shell script standing in for ssh so that every
// outcome can be produced on demand: what the view receives, the phase, and the session record.
class TestTerminalSessionModel : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestEnvironment> m_environment;
    std::unique_ptr<ModelContainer> m_container;
    ModelContext *m_context = nullptr;
    Server *m_server = nullptr;
    RecordingTerminalSurface m_view;
    // Numbers the scripts fake-ssh-1.sh, fake-ssh-2.sh and so on, so a second script in the same
    // test never overwrites the first. It is not reset, but each test has a new environment.
    int m_scripts = 0;

    // What ssh does once the remote terminal is open: the local one leaves line mode.
    static constexpr const char *remoteShell = "stty raw -echo\n";

    QString script(const QByteArray &body)
    {
        // Returns an empty path if the file cannot be opened; the model is then given an empty
        // program.
        const QString path = m_environment->path(QStringLiteral("fake-ssh-%1.sh").arg(++m_scripts));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        // Every script first turns off echo, so the transcript holds only what the script prints,
        // not input echoed back.
        file.write("#!/bin/sh\nstty -echo\n" + body + "\n");
        file.close();
        // Owner-only read, write and execute permissions are enough for the pseudo-terminal child
        // to run the script.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    }

    // Passing attach = false leaves the model unattached; attach() is what starts it, so such a
    // test must call start() itself.
    std::unique_ptr<TerminalSessionModel> model(const QByteArray &body, bool attach = true)
    {
        auto model = std::make_unique<TerminalSessionModel>(m_server, m_context, 10);
        model->setProgram(script(body));
        if (attach)
            model->attach(&m_view);
        return model;
    }

    // Same loop as in the end-to-end test, but each wait is limited to 10 seconds because the fake
    // ssh answers locally.
    static bool waitForPhase(TerminalSessionModel &model, TerminalSessionModel::Phase phase)
    {
        QSignalSpy spy(&model, &TerminalSessionModel::phaseChanged);
        while (model.phase() != phase) {
            if (!spy.wait(10000))
                return false;
        }
        return true;
    }

    SessionRecord *onlyRecord() const
    {
        const QList<SessionRecord *> sessions = m_server->sessions();
        return sessions.size() == 1 ? sessions.front() : nullptr;
    }

private slots:
    void init()
    {
        m_environment = std::make_unique<TestEnvironment>();
        m_container = openStore(m_environment->path("store/Tidewick.sqlite"));
        QVERIFY(m_container);
        m_context = m_container->mainContext();
        m_server = new Server;
        m_server->setName("web");
        m_server->setHost("127.0.0.1");
        m_server->setUsername("deploy");
        m_context->insert(m_server);
        QVERIFY(m_context->save());
        m_view.transcript.clear();
        m_view.texts.clear();
        // Restores the default view size and an empty screen, because startSize and copyBuffer
        // change both.
        m_view.size = QSize(80, 24);
        m_view.screen.clear();
    }

    void cleanup()
    {
        // The store is closed before its folder is removed with the environment.
        m_container.reset();
        m_environment.reset();
    }

    void refusedConnectionFailsWithHint()
    {
        auto session =
            model("printf 'ssh: connect to host 127.0.0.1 port 1: Connection refused\\n'; exit 255");
        QVERIFY(waitForPhase(*session, TerminalSessionModel::Phase::failed));
        QCOMPARE(session->failureMessage(), QStringLiteral("ssh 退出码 255"));
        QCOMPARE(session->phaseRaw(), QStringLiteral("failed"));
        // The script's "\n" arrives as "\r\n" because the terminal's output processing converts
        // it. Each added block, the yellow hint and then the dimmed end line, is preceded by an
        // empty line.
        const QByteArray expected =
            "ssh: connect to host 127.0.0.1 port 1: Connection refused\r\n"
            "\r\n\x1b[33m提示：目标端口未开放或被拒绝，请检查端口与服务状态。\x1b[0m\r\n"
            "\r\n\x1b[2m[连接已结束]\x1b[0m\r\n";
        QCOMPARE(m_view.transcript, expected);
        SessionRecord *record = onlyRecord();
        QVERIFY(record);
        QCOMPARE(record->exitCode(), std::optional<qint32>(255));
        QCOMPARE(record->endReason(), SessionEndReason::interrupted);
        QVERIFY(record->endedAt());
        QVERIFY(!m_server->lastConnectedAt());
        // Reads the database file directly, proving the end reason was saved and not only set in
        // memory.
        QCOMPARE(queryText(m_environment->path("store/Tidewick.sqlite"),
                           "SELECT endReasonRaw FROM sessionRecords"),
                 QStringLiteral("interrupted"));
    }

    void outcomeOfExit_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("phase");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("reason");
        QTest::addColumn<bool>("connected");
        // Each row gives the script and the expected outcome: phase, exit code, end reason, and
        // whether lastConnectedAt gets set. A row counts as connected only when remoteShell leaves
        // line mode before the exit, whatever the exit code.
        QTest::addRow("remote shell exits 3 after login")
            << QByteArray(remoteShell) + "printf 'Welcome\\r\\n$ '; exit 3"
            << int(TerminalSessionModel::Phase::ended) << 3 << int(SessionEndReason::exited) << true;
        QTest::addRow("remote shell exits 4 before printing")
            << QByteArray(remoteShell) + "exit 4" << int(TerminalSessionModel::Phase::ended) << 4
            << int(SessionEndReason::exited) << true;
        // ssh's own words, recognised or not, are no connection.
        QTest::addRow("identification exchange closed")
            << QByteArray(
                   "printf 'kex_exchange_identification: Connection closed by remote host\\r\\n'; exit 255")
            << int(TerminalSessionModel::Phase::failed) << 255 << int(SessionEndReason::interrupted) << false;
        QTest::addRow("invalid host name")
            << QByteArray("printf 'ssh: hostname contains invalid characters\\r\\n'; exit 255")
            << int(TerminalSessionModel::Phase::failed) << 255 << int(SessionEndReason::interrupted) << false;
        QTest::addRow("banner, then the login fails")
            << QByteArray("printf 'Authorized users only\\r\\n'; printf 'Permission denied "
                          "(publickey).\\r\\n'; exit 255")
            << int(TerminalSessionModel::Phase::failed) << 255 << int(SessionEndReason::interrupted) << false;
        // Exit 0 with no output ends normally as exited, yet the attempt never counts as
        // connected; exit 5 in the next row fails instead.
        QTest::addRow("exit 0 before any output")
            << QByteArray("exit 0") << int(TerminalSessionModel::Phase::ended) << 0
            << int(SessionEndReason::exited) << false;
        QTest::addRow("exit 5 before any output")
            << QByteArray("exit 5") << int(TerminalSessionModel::Phase::failed) << 5
            << int(SessionEndReason::interrupted) << false;
    }
    void outcomeOfExit()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, phase);
        QFETCH(int, code);
        QFETCH(int, reason);
        QFETCH(bool, connected);
        auto session = model(body);
        QVERIFY(waitForPhase(*session, TerminalSessionModel::Phase(phase)));
        // An ended session reports its exit code, while a failed one reports "ssh 退出码 N". The
        // record stores the code in both cases.
        if (phase == int(TerminalSessionModel::Phase::ended))
            QCOMPARE(session->exitCode(), std::optional<int>(code));
        else
            QCOMPARE(session->failureMessage(), QStringLiteral("ssh 退出码 %1").arg(code));
        SessionRecord *record = onlyRecord();
        QVERIFY(record);
        QCOMPARE(record->exitCode(), std::optional<qint32>(code));
        QCOMPARE(record->endReason(), SessionEndReason(reason));
        QCOMPARE(m_server->lastConnectedAt().has_value(), connected);
        QVERIFY(m_view.transcript.endsWith("\r\n\x1b[2m[连接已结束]\x1b[0m\r\n"));
    }

    void warningDoesNotEstablishTheConnection()
    {
        // The script prints an ssh warning and then blocks on read. The first chunk must leave the
        // phase at connecting. Sending "\n" releases the read, the script leaves line mode and
        // prints, and only then does the session connect.
        auto session = model(
            "printf \"Warning: Permanently added '[h]:22' (ED25519) to the list of known hosts.\\r\\n\"\n"
            "read line\n" +
            QByteArray(remoteShell) + "printf 'Welcome\\r\\n'\nread line");
        QSignalSpy fed(&m_view, &RecordingTerminalSurface::fed);
        QVERIFY(fed.wait(10000));
        QCOMPARE(session->phase(), TerminalSessionModel::Phase::connecting);
        QVERIFY(!m_server->lastConnectedAt());
        session->send("\n");
        QVERIFY(waitForPhase(*session, TerminalSessionModel::Phase::connected));
        QVERIFY(m_server->lastConnectedAt());
        // Stopping here ends the child, which is waiting on its second read.
        session->stop(SessionEndReason::userClosed);
    }

    // The remote shell's own output is no reason for a hint.
    void noHintsOnceConnected()
    {
        auto session =
            model(QByteArray(remoteShell) +
                  "printf 'Welcome\\r\\n'\nread line\n"
                  "printf \"ls: cannot access 'x': No such file or directory\\r\\nPermission denied\\r\\n\"\n"
                  "exit 0");
        // Once connected, output containing "Permission denied" or "No such file" must bring no
        // hint, even though such text before a connection leads to hints.
        QVERIFY(waitForPhase(*session, TerminalSessionModel::Phase::connected));
        session->send("\n");
        QVERIFY(waitForPhase(*session, TerminalSessionModel::Phase::ended));
        QVERIFY2(m_view.transcript.contains("No such file or directory"), m_view.transcript.constData());
        QVERIFY2(!m_view.transcript.contains("提示"), m_view.transcript.constData());
    }

    void stopEndsTheSessionAndDropsLaterOutput()
    {
        auto session =
            model(QByteArray(remoteShell) + "printf 'Welcome\\r\\n'\nwhile :; do printf 'tick\\r\\n'; done");
        QVERIFY(waitForPhase(*session, TerminalSessionModel::Phase::connected));
        const qint64 pid = session->childProcessId();
        QVERIFY(pid > 0);
        // The child prints in an endless loop, so any output processed after stop() would change
        // the transcript.
        session->stop(SessionEndReason::userClosed);
        const QByteArray shown = m_view.transcript;
        QCoreApplication::processEvents(); // output still queued must not reach the view
        QCOMPARE(m_view.transcript, shown);
        // A stop by the user adds no end line to the view, and the session keeps no exit code.
        QVERIFY(!shown.contains("[连接已结束]"));
        QCOMPARE(session->phase(), TerminalSessionModel::Phase::ended);
        QVERIFY(!session->exitCode());
        SessionRecord *record = onlyRecord();
        QVERIFY(record);
        QCOMPARE(record->endReason(), SessionEndReason::userClosed);
        QVERIFY(!record->exitCode());
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)), 10000);
    }

    void stopKeepsFailureAndClosedRecord()
    {
        auto session = model("exit 7");
        QVERIFY(waitForPhase(*session, TerminalSessionModel::Phase::failed));
        // Stopping a session that already failed changes nothing: its phase stays failed and the
        // record keeps interrupted with exit code 7.
        session->stop(SessionEndReason::userClosed);
        QCOMPARE(session->phase(), TerminalSessionModel::Phase::failed);
        QCOMPARE(onlyRecord()->endReason(), SessionEndReason::interrupted);
        QCOMPARE(onlyRecord()->exitCode(), std::optional<qint32>(7));
    }

    void retryStartsAFreshRecord()
    {
        auto session = model("exit 7");
        QVERIFY(waitForPhase(*session, TerminalSessionModel::Phase::failed));
        SessionRecord *first = onlyRecord();
        // retry() switches back to connecting at once and adds a second record; the first keeps
        // its code and reason.
        session->retry();
        QCOMPARE(session->phase(), TerminalSessionModel::Phase::connecting);
        QVERIFY(waitForPhase(*session, TerminalSessionModel::Phase::failed));
        QCOMPARE(m_server->sessions().size(), 2);
        QCOMPARE(first->exitCode(), std::optional<qint32>(7));
        QCOMPARE(first->endReason(), SessionEndReason::interrupted);
    }

    void startSize_data()
    {
        QTest::addColumn<bool>("attachView");
        QTest::addColumn<QSize>("viewSize");
        QTest::addColumn<QByteArray>("childSees");
        // childSees is what "stty size" prints: rows, then columns. Without a view the terminal is
        // 80 x 24. A 10 x 3 view is raised to at least 20 columns and 5 rows, and 132 x 43 passes
        // as it is.
        QTest::addRow("no view: 80 x 24") << false << QSize() << QByteArray("24 80");
        QTest::addRow("small view raised to 20 x 5") << true << QSize(10, 3) << QByteArray("5 20");
        QTest::addRow("view size as it is") << true << QSize(132, 43) << QByteArray("43 132");
    }
    void startSize()
    {
        QFETCH(bool, attachView);
        QFETCH(QSize, viewSize);
        QFETCH(QByteArray, childSees);
        m_view.size = viewSize;
        // The script writes its terminal size to the environment's "size" file, then blocks on
        // read so the child stays alive.
        auto session = model("stty size > \"$HOME/size\"; read line", attachView);
        if (!attachView)
            session->start();
        QTRY_VERIFY_WITH_TIMEOUT(session->childProcessId() > 0, 10000);
        const QString sizeFile = m_environment->path("size");
        // The file may exist before stty has written to it, so the test waits for a non-empty
        // file.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(sizeFile).size() > 0, 10000);
        QFile file(sizeFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll().trimmed(), childSees);
        const QList<QByteArray> parts = childSees.split(' ');
        QCOMPARE(session->cols(), parts[1].toInt());
        QCOMPARE(session->rows(), parts[0].toInt());

        QSignalSpy cols(session.get(), &TerminalSessionModel::colsChanged);
        session->resize(10, 3); // later sizes pass unchanged
        QCOMPARE(session->cols(), 10);
        QCOMPARE(session->rows(), 3);
        // colsChanged fires only when the column count really changes. With these rows the columns
        // start at 80, 20 or 132, so exactly one signal is expected each time.
        QCOMPARE(cols.count(), parts[1].toInt() == 10 ? 0 : 1);
        session->stop(SessionEndReason::userClosed);
    }

    void durationInWholeSeconds_data()
    {
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<qint64>("seconds");
        // Durations are whole seconds, rounded down and never negative: 900 ms gives 0, 61500 ms
        // gives 61, and a clock moved back 5000 ms gives 0.
        QTest::addRow("0.9 seconds") << qint64(900) << qint64(0);
        QTest::addRow("61.5 seconds") << qint64(61500) << qint64(61);
        QTest::addRow("clock set back") << qint64(-5000) << qint64(0);
    }
    void durationInWholeSeconds()
    {
        QFETCH(qint64, elapsedMs);
        QFETCH(qint64, seconds);
        const QDateTime start = utc("2026-12-01T08:00:00.000Z");
        TestClock clock(start);
        auto session = model("exit 0");
        // The record exists once the session has started under the fixed clock, so startedAt must
        // equal `start`.
        QTRY_VERIFY_WITH_TIMEOUT(onlyRecord(), 10000);
        // Moving the clock forward by elapsedMs before the end is awaited makes the record's
        // duration derive from exactly that step.
        clock.setTime(start.addMSecs(elapsedMs));
        QVERIFY(waitForPhase(*session, TerminalSessionModel::Phase::ended));
        QCOMPARE(onlyRecord()->startedAt(), start);
        QCOMPARE(onlyRecord()->durationSeconds(), std::optional<qint64>(seconds));
    }

    void historyKeepsTheNewest200()
    {
        const QDateTime base = utc("2020-01-01T00:00:00.000Z");
        QList<QUuid> ids;
        for (int i = 0; i < 200; ++i) {
            auto *old = new SessionRecord;
            // Record i starts at base + (200 - i) seconds, so ids.first() is the newest at +200 s
            // and ids.last() the oldest at +1 s.
            old->setStartedAt(base.addSecs(200 - i)); // inserted newest first; the oldest is the last
            old->setServer(m_server);
            m_context->insert(old);
            ids << old->id();
        }
        QVERIFY(m_context->save());
        auto session = model("exit 0");
        // The new session makes 201 records; only the oldest is removed, leaving 200 in memory and
        // in the database.
        QVERIFY(waitForPhase(*session, TerminalSessionModel::Phase::ended));
        const QList<SessionRecord *> kept = m_server->sessions();
        QCOMPARE(kept.size(), 200);
        const auto hasId = [&kept](const QUuid &id) {
            return std::any_of(kept.begin(), kept.end(), [&id](SessionRecord *r) { return r->id() == id; });
        };
        QVERIFY(!hasId(ids.last()));
        QVERIFY(hasId(ids.first()));
        QCOMPARE(
            queryInteger(m_environment->path("store/Tidewick.sqlite"), "SELECT COUNT(*) FROM sessionRecords"),
            200);
    }

    void copyBuffer_data()
    {
        QTest::addColumn<bool>("attachView");
        QTest::addColumn<QByteArray>("screen");
        QTest::addColumn<QString>("expected");
        // Without a view the buffer is empty. A screen of only blanks also gives an empty string,
        // text keeps its empty lines, and bytes that are not valid UTF-8 give an empty string.
        QTest::addRow("no view") << false << QByteArray("text") << QString();
        QTest::addRow("only blanks") << true << QByteArray("   \n  \n\n") << QString();
        QTest::addRow("text with blank lines kept")
            << true << QByteArray("\n$ ls 目录\n\n") << QString("\n$ ls 目录\n\n");
        QTest::addRow("invalid UTF-8") << true << QByteArray("ab\xff\xfe") << QString();
    }
    void copyBuffer()
    {
        QFETCH(bool, attachView);
        QFETCH(QByteArray, screen);
        QFETCH(QString, expected);
        m_view.screen = screen;
        // No program is set, so copyBuffer() reads only the attached view's screen; stop() ends
        // the model before the test returns.
        TerminalSessionModel session(m_server, m_context, 10);
        if (attachView)
            session.attach(&m_view);
        QCOMPARE(session.copyBuffer(), expected);
        session.stop(SessionEndReason::userClosed);
    }

    void passwordHelperFailureLeavesNoRecord()
    {
        // A file where the data folder should be: the askpass script cannot be written.
        QFile blocker(m_environment->path("blocked"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // Pointing XDG_DATA_HOME at the file makes creating the helper's folder under it
        // impossible.
        qputenv("XDG_DATA_HOME", blocker.fileName().toUtf8());
        m_server->setAuthModeRaw("password");
        auto session = model("exit 0");
        QVERIFY(waitForPhase(*session, TerminalSessionModel::Phase::failed));
        QCOMPARE(session->failureMessage(), QStringLiteral("无法准备密码助手"));
        // The failure happens before any child starts: no process id is set and no session record
        // is created.
        QCOMPARE(session->childProcessId(), 0);
        QVERIFY(m_server->sessions().isEmpty());
    }

    void passwordServerGetsAskPassEnvironment()
    {
        m_server->setAuthModeRaw("password");
        // The fake ssh dumps its environment into $HOME/env, which lies inside the test
        // environment.
        auto session = model("env > \"$HOME/env\"; exit 0");
        QVERIFY(waitForPhase(*session, TerminalSessionModel::Phase::ended));
        QFile file(m_environment->path("env"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray environment = file.readAll();
        // The helper script is expected under the data folder, in an askpass subfolder.
        const QString script = m_environment->path("data/Tidewick/askpass/askpass.sh");
        QVERIFY(environment.contains("SSH_ASKPASS=" + script.toUtf8() + "\n"));
        QVERIFY(environment.contains("SSH_ASKPASS_REQUIRE=force\n"));
        // The account value is the server's id without braces, in upper case.
        QVERIFY(environment.contains("TIDEWICK_ACCOUNT=" +
                                     m_server->id().toString(QUuid::WithoutBraces).toUpper().toUtf8()));
        QVERIFY(QFileInfo(script).isExecutable());
    }
};

// The model, the fake ssh and the recording surface need no GUI, so a core application is enough.
QTEST_GUILESS_MAIN(TestTerminalSessionModel)
#include "tst_terminalsessionmodel.moc"
