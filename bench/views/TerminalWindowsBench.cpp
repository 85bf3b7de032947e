#include "ViewBenches.h"

#include "FrameClock.h"
#include "ResidentMemory.h"
#include "WindowFixture.h"
#include "app/TerminalSessionModel.h"
#include "ui/terminal/TerminalConnection.h"
#include "ui/terminal/TerminalWindows.h"

#include <QFile>

#include <cstdio>
#include <optional>

namespace {

// Stands in for ssh: a session that runs and prints nothing, so every window keeps an empty
// scrollback and no peer is needed.
QString silentProgram(const TestEnvironment &environment)
{
    const QString path = environment.path(QStringLiteral("silent-ssh"));
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly))
        return {};
    script.write("#!/bin/sh\nexec cat >/dev/null\n");
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

} // namespace

namespace ViewBenches {

// Ctrl+Shift+Enter in the detail to the new terminal window's first frame, ten windows in a row,
// and the resident memory they add, each with an empty scrollback.
int terminalWindows(int count)
{
    WindowFixture window([](ModelContext *context) {
        auto *server = new Server;
        server->setName(QStringLiteral("bench"));
        server->setHost(QStringLiteral("127.0.0.1"));
        server->setUsername(QStringLiteral("bench"));
        context->insert(server);
    });
    if (!window.show())
        return 1;
    const QString program = silentProgram(window.environment());
    Server *server = window.context()->fetch<Server>()->front();
    window.store()->select(server);
    FrameClock::settle(window.window());
    TerminalWindows *windows = window.app()->terminalWindows();

    // The first frame is taken where the window is made: the key's own event processing may
    // already present it.
    QElapsedTimer timer;
    std::optional<double> firstFrame;
    const auto pointing = QObject::connect(windows, &TerminalWindows::windowOpened, [&](QQuickWindow *made) {
        TerminalWindows::connectionOf(made)->session()->setProgram(program);
        auto *once = new QObject(made);
        QObject::connect(made, &QQuickWindow::frameSwapped, once, [&, once] {
            firstFrame = FrameClock::milliseconds(timer);
            once->deleteLater();
        });
    });
    const double before = residentMiB();
    QList<double> times;
    for (int i = 0; i < count; ++i) {
        window.window()->requestActivate();
        if (!QTest::qWaitForWindowActive(window.window()))
            return 1;
        firstFrame.reset();
        timer.start();
        window.key(Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
        if (!QTest::qWaitFor([&] { return firstFrame.has_value(); }, 5000))
            return 1;
        times << *firstFrame;
        FrameClock::settle(windows->windows().back(), 3);
    }
    QObject::disconnect(pointing);
    for (QQuickWindow *each : windows->windows())
        FrameClock::settle(each, 3);
    const double added = (residentMiB() - before) / count;

    std::printf(
        "terminal windows: Ctrl+Shift+Enter to the new window's first frame, %d windows: p50 %.1f ms, "
        "p95 %.1f ms (goal: at most 150)\n",
        count, FrameClock::percentile(times, 0.5), FrameClock::percentile(times, 0.95));
    std::printf("terminal windows: resident memory added per window with an empty scrollback, %d windows: "
                "%.1f MB (goal: at most 15)\n",
                count, added);
    for (QQuickWindow *each : windows->windows())
        TerminalWindows::connectionOf(each)->session()->close();
    return 0;
}

} // namespace ViewBenches
