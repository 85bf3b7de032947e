/*
 * Tests PTYSession directly. start runs a child on a pseudo-terminal, and the Collector helper
 * receives its output and exit callbacks by queueing them onto Collector's own thread. There it
 * appends the data and emits signals that QSignalSpy waits on. The cases cover exit status
 * decoding (128 plus the signal number for a killed child, 127 for a program that cannot be run),
 * and input delivery before and after exit. They also cover window size clamping, which
 * environment variables reach the child, writes that never block, and cleanup of descriptors and
 * processes when a session is terminated or released.
 */
#include "services/PTYSession.h"

#include <QtTest>

#include <QCryptographicHash>

#include <csignal>
#include <ctime>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>

// Collects what a session reports, on the main thread, in order.
class Collector : public QObject {
    Q_OBJECT

public:
    // Output chunks are appended in arrival order. exits gets one entry per exit report, so a
    // duplicate report would show up as a second entry.
    QByteArray output;
    QList<std::optional<int>> exits;

    std::unique_ptr<PTYSession> run(const QStringList &arguments,
                                    const QMap<QString, QString> &environment = {}, int cols = 80,
                                    int rows = 24, const QString &ownPidVariable = {})
    {
        // The first argument is also used as the program path. ownPidVariable names an environment
        // variable that is set to the child's own pid when it is non-empty, as
        // childLearnsItsOwnPid checks.
        SSHLaunchConfiguration configuration{arguments.front(), arguments, environment, ownPidVariable};
        return PTYSession::start(
            configuration, cols, rows,
            [this](QByteArray chunk) {
                // The chunk is captured by value so that it outlives the callback.
                // QueuedConnection runs the append and the signal on the Collector's thread, in
                // the order the callbacks were posted.
                QMetaObject::invokeMethod(
                    this,
                    [this, chunk] {
                        output += chunk;
                        emit changed();
                    },
                    Qt::QueuedConnection);
            },
            [this](std::optional<int> code) {
                // The exit report is posted the same way, behind any output chunks already queued,
                // so output is complete by the time exited fires.
                QMetaObject::invokeMethod(
                    this,
                    [this, code] {
                        exits << code;
                        emit exited();
                    },
                    Qt::QueuedConnection);
            });
    }

    std::unique_ptr<PTYSession> shell(const QString &script) { return run({"/bin/sh", "-c", script}); }

signals:
    void changed();
    void exited();
};

namespace {

bool isDescriptorOpen(int fd)
{
    // F_GETFD returns -1 for a closed descriptor, so this tells open from closed without changing
    // the descriptor.
    return ::fcntl(fd, F_GETFD) != -1;
}

// Reaped: the process is gone, not even a zombie entry is left.
bool isGone(pid_t pid)
{
    // A zombie still has a /proc entry, so a missing entry means the pid has also been reaped.
    return !QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid));
}

} // namespace

class TestPTYSession : public QObject {
    Q_OBJECT

private slots:
    void exitStatusDecoded_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("code");
        QTest::addRow("exit 3") << "printf 'bye'; exit 3" << 3;
        QTest::addRow("exit 0") << "exit 0" << 0;
        // The shell killing itself with SIGKILL gives 128 + 9 = 137. With SIGHUP it gives 128 + 1
        // = 129.
        QTest::addRow("killed by signal 9") << "kill -9 $$" << 137;
        QTest::addRow("killed by SIGHUP") << "kill -HUP $$" << 129;
    }
    void exitStatusDecoded()
    {
        QFETCH(QString, script);
        QFETCH(int, code);
        Collector collector;
        QSignalSpy exited(&collector, &Collector::exited);
        auto session = collector.shell(script);
        QVERIFY(session);
        QVERIFY(exited.wait(10000));
        QCOMPARE(collector.exits, (QList<std::optional<int>>{code}));
        if (code == 3)
            QCOMPARE(collector.output, QByteArray("bye"));
        QVERIFY(!exited.wait(200)); // exactly one report
    }

    void missingProgramReports127()
    {
        Collector collector;
        QSignalSpy exited(&collector, &Collector::exited);
        auto session = collector.run({"/nonexistent/tidewick-program"});
        QVERIFY(session);
        QVERIFY(exited.wait(10000));
        // A program that cannot be executed still yields a session, and its failure comes through
        // the normal exit path as 127.
        QCOMPARE(collector.exits, (QList<std::optional<int>>{127}));
    }

    void inputReachesChildAndLaterInputIsDropped()
    {
        Collector collector;
        QSignalSpy exited(&collector, &Collector::exited);
        auto session = collector.shell("stty -echo; read line; printf 'got:%s' \"$line\"");
        QVERIFY(session);
        session->write("hello\n");
        QVERIFY(exited.wait(10000));
        QVERIFY2(collector.output.contains("got:hello"), collector.output.constData());
        session->write("ignored\n"); // must neither block nor crash
        QCOMPARE(collector.exits.size(), 1);
    }

    void resizeClampsAndIgnoresNonPositive()
    {
        Collector collector;
        auto session = collector.run({"/bin/sleep", "30"}, {}, 100, 30);
        QVERIFY(session);
        const auto size = [&session] {
            winsize ws{};
            ::ioctl(session->masterFD(), TIOCGWINSZ, &ws);
            return QSize(ws.ws_col, ws.ws_row);
        };
        QCOMPARE(size(), QSize(100, 30));
        // A zero or negative width or height leaves the whole size unchanged, not just that one
        // dimension.
        session->resize(0, 40);
        session->resize(120, -1);
        QCOMPARE(size(), QSize(100, 30));
        // 100000 does not fit the 16-bit winsize field, so the width is clamped to 65535 while the
        // height of 50 is used as given.
        session->resize(100000, 50);
        QCOMPARE(size(), QSize(65535, 50));
    }

    void askpassVariablesOnlyFromConfiguration()
    {
        // The parent's environment is loaded with askpass and account variables that must not
        // leak, one ordinary variable that must pass through, and a LANG that the configuration
        // overrides.
        qputenv("SSH_ASKPASS", "/inherited/askpass");
        qputenv("SSH_ASKPASS_REQUIRE", "prefer");
        qputenv("TIDEWICK_ACCOUNT", "INHERITED");
        qputenv("TIDEWICK_SSH_USER", "INHERITED");
        qputenv("TIDEWICK_SSH_HOST", "INHERITED");
        qputenv("TIDEWICK_SSH_PID", "1");
        qputenv("TIDEWICK_TEST_KEPT", "kept");
        qputenv("LANG", "C");
        Collector collector;
        QSignalSpy exited(&collector, &Collector::exited);
        auto session =
            collector.run({"/usr/bin/env"}, {{"LANG", "en_US.UTF-8"}, {"TIDEWICK_ACCOUNT", "ABC"}});
        QVERIFY(session);
        QVERIFY(exited.wait(10000));
        const QByteArray output = collector.output;
        QVERIFY(!output.contains("SSH_ASKPASS"));
        QVERIFY(!output.contains("INHERITED"));
        QVERIFY(!output.contains("TIDEWICK_SSH_PID"));
        // Values from the configuration win over inherited ones. Lines from env end in \r\n
        // because the pseudo-terminal turns each newline into a carriage return and newline.
        QVERIFY(output.contains("TIDEWICK_ACCOUNT=ABC\r\n"));
        QVERIFY(output.contains("LANG=en_US.UTF-8\r\n"));
        QVERIFY(!output.contains("LANG=C\r\n"));
        QVERIFY(output.contains("TIDEWICK_TEST_KEPT=kept\r\n"));
    }

    // The askpass helper tells the ssh that was started from any process that inherited its
    // environment by this variable: it must be the child's own pid, not an inherited value.
    void childLearnsItsOwnPid()
    {
        // An inherited value of 1 must be replaced in the child, not kept.
        qputenv("TIDEWICK_SSH_PID", "1");
        Collector collector;
        QSignalSpy exited(&collector, &Collector::exited);
        auto session = collector.run({"/bin/sh", "-c", "printf 'own=%s var=%s' \"$$\" \"$TIDEWICK_SSH_PID\""},
                                     {}, 80, 24, QStringLiteral("TIDEWICK_SSH_PID"));
        QVERIFY(session);
        QVERIFY(exited.wait(10000));
        const QByteArray pid = QByteArray::number(session->childPID());
        // $$ of sh -c is the shell's own pid, and the shell is the child, so both printed values
        // must equal childPID.
        QCOMPARE(collector.output, "own=" + pid + " var=" + pid);
    }

    // A child that never reads (a stalled connection) fills the terminal's input after some 20 KB:
    // a large paste must still return at once and keep the event loop turning, and once the child
    // is gone nothing keeps the processor busy.
    void stalledChildNeverBlocksTheWriter()
    {
        Collector collector;
        QSignalSpy exited(&collector, &Collector::exited);
        auto session = collector.run({"/bin/sleep", "30"});
        QVERIFY(session);
        bool timerFired = false;
        QTimer::singleShot(0, this, [&timerFired] { timerFired = true; });
        // A 1 MiB write to a child that never reads must return at once. The zero-delay timer
        // firing afterwards proves the event loop still turns.
        session->write(QByteArray(1024 * 1024, 'x'));
        session->write("more\r");
        QTRY_VERIFY_WITH_TIMEOUT(timerFired, 5000);

        // After terminate the child reports 129, the hangup status seen in exitStatusDecoded.
        session->terminate();
        QVERIFY(exited.wait(10000));
        QCOMPARE(collector.exits, (QList<std::optional<int>>{129}));
        session->write(QByteArray(1024 * 1024, 'y')); // dropped, never waits
        // Measures process CPU time in milliseconds. More than 250 ms used during a 500 ms idle
        // wait means some thread is busy-looping.
        const auto cpu = [] {
            timespec now{};
            ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
            return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
        };
        const qint64 before = cpu();
        QTest::qWait(500);
        QVERIFY2(cpu() - before < 250, "a thread keeps spinning after the child ended");
    }

    // Input queued behind a full terminal reaches the child whole and in order once it reads.
    void queuedInputArrivesWholeAndInOrder()
    {
        Collector collector;
        QSignalSpy changed(&collector, &Collector::changed);
        // Raw mode keeps the line discipline from altering or holding back bytes. head takes
        // exactly 300000 bytes and md5sum prints their hash, so a matching hash proves every byte
        // arrived, in order.
        auto session = collector.shell("stty raw -echo; printf ready; head -c 300000 | md5sum");
        QVERIFY(session);
        while (!collector.output.contains("ready"))
            QVERIFY(changed.wait(10000));
        QByteArray sent;
        for (int i = 0; sent.size() < 300000; ++i)
            sent += QByteArray::number(i) + ' ';
        sent.truncate(300000);
        // Three writes of uneven size, the middle one only 7 bytes, check that later writes queue
        // behind earlier ones instead of overtaking them.
        session->write(sent.left(200000));
        session->write(sent.mid(200000, 7));
        session->write(sent.mid(200007));
        const QByteArray expected = QCryptographicHash::hash(sent, QCryptographicHash::Md5).toHex();
        QTRY_VERIFY2_WITH_TIMEOUT(collector.output.contains(expected),
                                  collector.output.right(200).constData(), 20000);
    }

    void releasingRunningSessionHangsUpClosesAndReaps()
    {
        Collector collector;
        QSignalSpy exited(&collector, &Collector::exited);
        auto session = collector.run({"/bin/sleep", "30"});
        QVERIFY(session);
        const pid_t pid = session->childPID();
        const int fd = session->masterFD();
        QVERIFY(isDescriptorOpen(fd));
        // Releasing a running session must close the master at once, get the child reaped soon
        // after, and send no exit report to the collector.
        session.reset();
        QVERIFY(!isDescriptorOpen(fd));
        QTRY_VERIFY_WITH_TIMEOUT(isGone(pid), 10000);
        QVERIFY(!exited.wait(200));
        QVERIFY(collector.exits.isEmpty());
    }

    void terminatedSessionReportsHangupAndIsReaped()
    {
        Collector collector;
        QSignalSpy exited(&collector, &Collector::exited);
        auto session = collector.run({"/bin/sleep", "30"});
        QVERIFY(session);
        const pid_t pid = session->childPID();
        session->terminate();
        QVERIFY(exited.wait(10000));
        QCOMPARE(collector.exits, (QList<std::optional<int>>{129}));
        QVERIFY(isGone(pid));
    }

    void childDoesNotInheritAnotherSessionsTerminal()
    {
        Collector first;
        auto running = first.run({"/bin/sleep", "30"});
        QVERIFY(running);
        Collector second;
        QSignalSpy exited(&second, &Collector::exited);
        auto lister = second.run({"/bin/ls", "-l", "/proc/self/fd/"});
        QVERIFY(lister);
        QVERIFY(exited.wait(10000));
        // ls lists its own open descriptors. A master inherited from the first session would show
        // up as a link to ptmx.
        QVERIFY2(!second.output.contains("ptmx"), second.output.constData());
    }
};

QTEST_GUILESS_MAIN(TestPTYSession)
#include "tst_ptysession.moc"
