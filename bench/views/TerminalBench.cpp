/*
 * Measures, over a number of runs, the time from Ctrl+Enter on a selected server to the first
 * frame whose terminal view holds the remote shell's prompt, against a local sshd fixture. It then
 * times xterm running the same ssh client to the same prompt in its log, for comparison.
 * terminal() starts the fixture and builds a window whose only server points at the fixture's
 * port. It selects that server and calls openInPane once per run; each run closes the pane again,
 * so the next run opens a fresh one. It prints the medians and their ratio, and returns 1 only
 * when the window or the pane fails.
 */
#include "ViewBenches.h"

#include "FrameClock.h"
#include "SshdFixture.h"
#include "WindowFixture.h"
#include "app/TerminalSessionModel.h"
#include "terminal/TerminalView.h"

#include <QStandardPaths>
#include <QThread>

#include <cstdio>

namespace {

// The remote shell's prompt, the first thing it sends (the fixture's sshd prints no banner).
bool hasPrompt(const QByteArray &screen)
{
    // Either character anywhere in the text counts, so the check holds whether the remote prompt
    // ends in '$' or '#'.
    return screen.contains('$') || screen.contains('#');
}

// Ctrl+Enter on the shown server to the first frame drawing what the remote shell sent: the
// frame's scene is synchronised while the view already holds that text.
std::optional<double> openInPane(WindowFixture &window, SshdFixture &sshd)
{
    const QString program = sshd.clientProgram({});
    // The hook gives the terminal session the fixture's client program when the store's terminal
    // server changes. It is removed as soon as key() returns, so only the change caused by this
    // run's key sets the program.
    const auto pointAtFixture = QObject::connect(window.store(), &AppStore::terminalServerChanged, [&] {
        if (auto *session =
                window.window()->findChild<TerminalSessionModel *>(QStringLiteral("terminalSession")))
            session->setProgram(program);
    });
    bool textAtSync = false;
    // Runs just before each scene sync, so textAtSync is true only for a frame that is
    // synchronised while the view already holds the prompt.
    const auto sync = QObject::connect(window.window(), &QQuickWindow::beforeSynchronizing, [&] {
        auto *view = qobject_cast<TerminalView *>(window.findVisible(QStringLiteral("terminalView")));
        textAtSync = view && hasPrompt(view->activeBufferText());
    });
    QElapsedTimer timer;
    timer.start();
    // The timer starts right before the key, so the key's own handling is part of the measured
    // time.
    window.key(Qt::Key_Return, Qt::ControlModifier);
    QObject::disconnect(pointAtFixture);
    // Waits up to 20000 ms for a frame whose sync found the prompt; the elapsed time is read only
    // after that wait ends.
    const bool drawn = FrameClock::frameWhere(
        window.window(), [&] { return textAtSync; }, 20000);
    const double elapsed = FrameClock::milliseconds(timer);
    QObject::disconnect(sync);
    if (!drawn)
        return std::nullopt;
    // Clearing the terminal server closes the pane, and the run waits until terminalPane is no
    // longer visible. If the pane does not close, the run also counts as failed.
    window.store()->setTerminalServer(nullptr);
    if (!FrameClock::frameWhere(window.window(),
                                [&] { return !window.findVisible(QStringLiteral("terminalPane")); }))
        return std::nullopt;
    FrameClock::settle(window.window());
    return elapsed;
}

// xterm's start to the first byte of the remote shell in its log (xterm writes its log as it
// reads from its pseudo-terminal, before drawing).
std::optional<double> openInXterm(SshdFixture &sshd, const QString &xterm, const QString &log)
{
    // Without this, a prompt logged by the previous run would end the polling at once.
    QFile::remove(log);
    QProcess process;
    QElapsedTimer timer;
    timer.start();
    // -l turns on xterm's logging and -lf names the file; -e runs the fixture's client against the
    // fixture's port as the current user.
    process.start(xterm, {QStringLiteral("-l"), QStringLiteral("-lf"), log, QStringLiteral("-e"),
                          sshd.clientProgram({}), QStringLiteral("-p"), QString::number(sshd.port()),
                          SshdFixture::currentUser() + QStringLiteral("@127.0.0.1")});
    std::optional<double> elapsed;
    // The whole log is reread every 0.5 ms until the prompt appears, 20 s pass, or xterm exits.
    while (timer.elapsed() < 20000 && process.state() != QProcess::NotRunning) {
        QFile file(log);
        if (file.open(QIODevice::ReadOnly) && hasPrompt(file.readAll())) {
            elapsed = FrameClock::milliseconds(timer);
            break;
        }
        QThread::usleep(500);
    }
    // xterm is killed in every case, found prompt or not, and gets up to 5 s to exit.
    process.kill();
    process.waitForFinished(5000);
    return elapsed;
}

} // namespace

int ViewBenches::terminal(int runs)
{
    QTemporaryDir folder;
    SshdFixture sshd;
    // A fixture that cannot start skips the benchmark with exit code 0, so it does not count as a
    // failure.
    if (const QString why = sshd.start(folder.filePath(QStringLiteral("sshd"))); !why.isEmpty()) {
        std::printf("(terminal: %s: skipped)\n", qPrintable(why));
        return 0;
    }
    const quint16 port = quint16(sshd.port());
    WindowFixture window([port](ModelContext *context) {
        auto *server = new Server;
        server->setName(QStringLiteral("本机 sshd"));
        server->setHost(QStringLiteral("127.0.0.1"));
        server->setPort(port);
        server->setUsername(SshdFixture::currentUser());
        context->insert(server);
    });
    if (!window.show())
        return 1;
    // The window holds only the server inserted above, so front() is that server.
    window.store()->select(window.context()->fetch<Server>()->front());
    FrameClock::settle(window.window());

    QList<double> paneMs;
    // The first run that draws nothing aborts the benchmark with exit code 1.
    for (int i = 0; i < runs; ++i) {
        const auto elapsed = openInPane(window, sshd);
        if (!elapsed) {
            std::printf("(terminal: the pane drew nothing from the remote shell)\n");
            return 1;
        }
        paneMs << *elapsed;
    }
    const double ours = FrameClock::percentile(paneMs, 0.5);
    std::printf(
        "Ctrl+Enter to the first remote byte drawn in the pane, sshd on 127.0.0.1, median of %d: %.0f ms\n",
        runs, ours);

    const QString xterm = QStandardPaths::findExecutable(QStringLiteral("xterm"));
    // Without xterm, the pane's figure is still printed and the benchmark exits with 0.
    if (xterm.isEmpty()) {
        std::printf("(xterm is not installed: the comparison is skipped)\n");
        return 0;
    }
    QList<double> xtermMs;
    for (int i = 0; i < runs; ++i) {
        const auto elapsed = openInXterm(sshd, xterm, folder.filePath(QStringLiteral("xterm.log")));
        if (!elapsed) {
            std::printf("(xterm logged nothing from the remote shell: the comparison is skipped)\n");
            return 0;
        }
        xtermMs << *elapsed;
    }
    const double theirs = FrameClock::percentile(xtermMs, 0.5);
    std::printf(
        "xterm -e ssh to the same server, start to the remote prompt in its log, median of %d: %.0f ms\n",
        runs, theirs);
    // Above 1 means the pane is slower: 300 ms against 200 ms prints 1.50.
    std::printf("  pane / xterm: %.2f\n", ours / theirs);
    return 0;
}
