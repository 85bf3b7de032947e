/*
 * Runs whole connections through the session model against a real sshd that the fixture starts
 * once for the run. Each test gets a fresh store with one saved Server pointing at the fixture's
 * port and the current user. It builds a model with connect() and follows its phase through
 * waitForPhase. It then checks three things: the model's own result, the single SessionRecord
 * found by onlyRecord, and the bytes the shared recording surface received. initTestCase keeps
 * whatever SshdFixture::start returned, and every init passes it to REQUIRE_REAL_COMPONENT before
 * touching the store.
 */
#include "LocalListener.h"
#include "RealComponent.h"
#include "RecordingTerminalSurface.h"
#include "SshdFixture.h"
#include "StoreFixture.h"
#include "TestEnvironment.h"
#include "app/TerminalSessionModel.h"

#include <QtTest>

// Whole connections through the session model, the pseudo-terminal and the real ssh client,
// against the test's own sshd on 127.0.0.1.
class TestSSHSessionEndToEnd : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestEnvironment> m_environment;
    std::unique_ptr<SshdFixture> m_sshd;
    // Whatever SshdFixture::start returned; each init hands it to REQUIRE_REAL_COMPONENT before
    // building anything.
    QString m_whySshdMissing;
    std::unique_ptr<ModelContainer> m_container;
    ModelContext *m_context = nullptr;
    Server *m_server = nullptr;
    // One surface shared by every test; init clears its transcript and texts so each test sees
    // only its own output.
    RecordingTerminalSurface m_view;

    // No start() is called here, so these tests rely on attach() to begin the connection. The
    // client program comes from the fixture, which applies the options in `client`, such as a
    // changed host key.
    std::unique_ptr<TerminalSessionModel> connect(const SshdFixture::Client &client)
    {
        auto model = std::make_unique<TerminalSessionModel>(m_server, m_context, 10);
        model->setProgram(m_sshd->clientProgram(client));
        model->attach(&m_view);
        return model;
    }

    // The spy exists before the first phase check, so a change that lands between the check and
    // the wait is still counted. The loop passes over intermediate phases, such as connecting on
    // the way to connected. Each wait may take up to 30 seconds, and the first timeout returns
    // false.
    static bool waitForPhase(TerminalSessionModel &model, TerminalSessionModel::Phase phase)
    {
        QSignalSpy spy(&model, &TerminalSessionModel::phaseChanged);
        while (model.phase() != phase) {
            if (!spy.wait(30000))
                return false;
        }
        return true;
    }

    // Counts this process's own descriptors whose link target is /dev/ptmx, which are
    // pseudo-terminal master ends. The System filter lets the listing include descriptor links
    // that are not ordinary files.
    static int openTerminalMasters()
    {
        int count = 0;
        const QFileInfoList descriptors =
            QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files);
        for (const QFileInfo &descriptor : descriptors)
            count += descriptor.symLinkTarget() == QLatin1String("/dev/ptmx") ? 1 : 0;
        return count;
    }

    // Returns null unless exactly one record exists, so a test expecting one record also fails
    // when a second one was created.
    SessionRecord *onlyRecord() const
    {
        const QList<SessionRecord *> sessions = m_server->sessions();
        return sessions.size() == 1 ? sessions.front() : nullptr;
    }

private slots:
    void initTestCase()
    {
        m_environment = std::make_unique<TestEnvironment>();
        m_sshd = std::make_unique<SshdFixture>();
        // The daemon's files go into a folder inside the shared environment, which lives until the
        // test object is destroyed.
        m_whySshdMissing = m_sshd->start(m_environment->path("sshd"));
    }

    void cleanupTestCase() { m_sshd.reset(); }

    void init()
    {
        REQUIRE_REAL_COMPONENT(m_whySshdMissing);
        // Each test function gets its own store folder, named after the function, so records from
        // earlier tests never reach onlyRecord.
        m_container = openStore(m_environment->path(
            QStringLiteral("store-%1/Tidewick.sqlite").arg(QTest::currentTestFunction())));
        QVERIFY(m_container);
        m_context = m_container->mainContext();
        // The server is saved before any connection, so the model works with a stored row; its
        // port is the fixture daemon's.
        m_server = new Server;
        m_server->setHost("127.0.0.1");
        m_server->setPort(m_sshd->port());
        m_server->setUsername(SshdFixture::currentUser());
        m_context->insert(m_server);
        QVERIFY(m_context->save());
        m_view.transcript.clear();
        m_view.texts.clear();
    }

    // Only the store goes; m_server is left pointing into it until the next init replaces it.
    void cleanup() { m_container.reset(); }

    void keyLoginThenRemoteShellExits3()
    {
        auto session = connect({});
        QVERIFY2(waitForPhase(*session, TerminalSessionModel::Phase::connected),
                 m_view.transcript.constData());
        QVERIFY(m_server->lastConnectedAt());
        // "\r" is the Enter key in the terminal; the remote shell's status 3 travels through ssh
        // to both the model and the record.
        session->send("exit 3\r");
        QVERIFY2(waitForPhase(*session, TerminalSessionModel::Phase::ended), m_view.transcript.constData());
        QCOMPARE(session->exitCode(), std::optional<int>(3));
        SessionRecord *record = onlyRecord();
        QVERIFY(record);
        QCOMPARE(record->exitCode(), std::optional<qint32>(3));
        QCOMPARE(record->endReason(), SessionEndReason::exited);
        QVERIFY(m_view.transcript.endsWith("\r\n\x1b[2m[连接已结束]\x1b[0m\r\n"));
    }

    void refusedPortFailsWithHint()
    {
        // Nothing accepts on this port, so ssh exits with 255 before any connection. The attempt
        // must fail with the yellow port hint and record no lastConnectedAt.
        LocalListener closed(false);
        m_server->setPort(closed.port());
        auto session = connect({});
        QVERIFY(waitForPhase(*session, TerminalSessionModel::Phase::failed));
        QCOMPARE(session->failureMessage(), QStringLiteral("ssh 退出码 255"));
        QVERIFY2(
            m_view.transcript.contains("\x1b[33m提示：目标端口未开放或被拒绝，请检查端口与服务状态。\x1b[0m"),
            m_view.transcript.constData());
        SessionRecord *record = onlyRecord();
        QVERIFY(record);
        QCOMPARE(record->exitCode(), std::optional<qint32>(255));
        QCOMPARE(record->endReason(), SessionEndReason::interrupted);
        QVERIFY(!m_server->lastConnectedAt());
    }

    void changedHostKeyGetsHostKeyHint()
    {
        SshdFixture::Client client;
        client.changedHostKey = true;
        auto session = connect(client);
        // Whether the client's banner counts as output of an established connection depends on how
        // the terminal splits it into chunks; the attempt ends either way, with the hint.
        QSignalSpy ended(&m_view, &RecordingTerminalSurface::fed);
        // Each fed chunk is checked until the dimmed end line arrives; a 30-second gap with no
        // output fails the test.
        while (!m_view.transcript.contains("[连接已结束]"))
            QVERIFY2(ended.wait(30000), m_view.transcript.constData());
        QVERIFY2(m_view.transcript.contains("提示：主机指纹校验失败。请核对指纹后手动更新 known_hosts。"),
                 m_view.transcript.constData());
        QCOMPARE(m_view.texts.count(), 2); // one hint, then the end line
        QCOMPARE(onlyRecord()->exitCode(), std::optional<qint32>(255));
    }

    void stopMidSessionClosesEverything()
    {
        // Taken before connecting, so the later counts compare only the master that this session
        // opens and closes.
        const int mastersBefore = openTerminalMasters();
        auto session = connect({});
        QVERIFY2(waitForPhase(*session, TerminalSessionModel::Phase::connected),
                 m_view.transcript.constData());
        const qint64 pid = session->childProcessId();
        QVERIFY(pid > 0);
        QCOMPARE(openTerminalMasters(), mastersBefore + 1);
        // close() must finish synchronously: the phase is ended and the master descriptor is
        // released before it returns.
        session->close();
        QCOMPARE(session->phase(), TerminalSessionModel::Phase::ended);
        QCOMPARE(openTerminalMasters(), mastersBefore);
        SessionRecord *record = onlyRecord();
        QVERIFY(record);
        QCOMPARE(record->endReason(), SessionEndReason::userClosed);
        // A user close records no exit code, but it does record an end time.
        QVERIFY(!record->exitCode());
        QVERIFY(record->endedAt());
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)),
                                 10000); // reaped, no zombie
    }
};

// Runs under a core application without widgets; the model and the recording surface need no GUI.
QTEST_GUILESS_MAIN(TestSSHSessionEndToEnd)
#include "tst_sshsession_e2e.moc"
