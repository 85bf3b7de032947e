/*
 * Drives a real TerminalView inside a QQuickWindow, connected to a TerminalSessionModel whose
 * program is a generated shell script, and measures a command's run time, keystroke echo latency,
 * resident memory with scrollback, and screenshots. A store in the harness's temporary folder
 * holds the one server the session belongs to; without that store, start fails. Echo latency is
 * tracked through a shared atomic: 0 while waiting, 1 once the view is fed bytes containing 'x', 2
 * after the next scene synchronisation, and 3 at the following frame swap, which records the time.
 * Every measuring method first calls show and then start, which writes the script and creates the
 * session.
 */
#include "TerminalHarness.h"

#include "app/TerminalSessionModel.h"
#include "models/Server.h"
#include "persistence/ModelContainer.h"
#include "persistence/ModelContext.h"
#include "persistence/Persistence.h"
#include "terminal/TerminalView.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQuickWindow>
#include <QTimer>

namespace {

// The view of the application, noting when the echo of a typed "x" arrives.
class EchoWatchingView : public TerminalView {
public:
    // Keeps a reference to the harness's atomic state, which lives as long as the harness that
    // owns the view.
    EchoWatchingView(QQuickItem *parent, std::atomic<int> &echoState)
        : TerminalView(parent), m_echoState(echoState)
    {
    }

    void feed(QByteArrayView bytes) override
    {
        TerminalView::feed(bytes);
        // Only moves the state from 0 to 1, so further feeds during the same keystroke leave the
        // later stages alone.
        if (m_echoState == 0 && bytes.contains('x'))
            m_echoState = 1;
    }

private:
    std::atomic<int> &m_echoState;
};

// A shell script that runs `command`, which the session starts in place of ssh (it ignores
// ssh's arguments).
QByteArray scriptRunning(const QStringList &command)
{
    // `exec` replaces the shell with the command, and every argument is single-quoted with any
    // inner quote written as '\'' ; e.g. it's becomes 'it'\''s'.
    QByteArray script = "#!/bin/sh\nexec";
    for (const QString &argument : command) {
        QByteArray quoted = argument.toLocal8Bit();
        quoted.replace('\'', "'\\''");
        script += " '" + quoted + '\'';
    }
    return script + '\n';
}

} // namespace

// If the store cannot be opened, m_server stays null and start returns false, but the view is
// still created so that show and the scrollback measurement work.
TerminalHarness::TerminalHarness(int columns, int rows) : m_window(std::make_unique<QQuickWindow>())
{
    auto container = Persistence::openContainer(m_folder.filePath(QStringLiteral("Tidewick.sqlite")));
    if (container) {
        m_store = std::move(*container);
        m_server = new Server;
        m_server->setName(QStringLiteral("bench"));
        m_server->setHost(QStringLiteral("127.0.0.1"));
        m_server->setUsername(QStringLiteral("bench"));
        m_store->mainContext()->insert(m_server);
    } else {
        qWarning("cannot open the store: %s", qPrintable(container.error().description()));
    }
    m_view = new EchoWatchingView(m_window->contentItem(), m_echoState);
    const QSizeF cell = m_view->cellSize();
    m_view->setSize(QSizeF(columns * cell.width() + 0.5, rows * cell.height() + 0.5));
    m_window->resize(m_view->size().toSize());
    // These signals may be emitted on the render thread, so the lambdas run there through
    // DirectConnection, which is why the state is atomic.
    connect(
        m_window.get(), &QQuickWindow::afterSynchronizing, this,
        [this] {
            int fed = 1;
            // Moves 1 to 2 only, marking the first synchronisation after the echo was fed.
            m_echoState.compare_exchange_strong(fed, 2);
        },
        Qt::DirectConnection);
    connect(
        m_window.get(), &QQuickWindow::frameSwapped, this,
        [this] {
            int synced = 2;
            // Moves 2 to 3 only, at the first swap after that synchronisation, and records its
            // time on the same clock used for the press.
            if (m_echoState.compare_exchange_strong(synced, 3))
                m_echoShownNs = m_clock.nsecsElapsed();
        },
        Qt::DirectConnection);
    m_clock.start();
}

TerminalHarness::~TerminalHarness()
{
    // The session ends its program before the view and the store go.
    m_session.reset();
}

// Gives the view focus, so the key events sent to the window reach it.
void TerminalHarness::show()
{
    m_window->show();
    m_view->forceActiveFocus();
    waitForFrame();
}

// Returns after the next frame swap, or after 2 seconds at most; the queued connection makes quit
// run in this thread, and update requests a frame even when nothing has changed.
void TerminalHarness::waitForFrame()
{
    QEventLoop loop;
    const auto connection =
        connect(m_window.get(), &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    m_window->update();
    loop.exec();
    disconnect(connection);
}

// Rewrites run.sh on each call with owner-only read, write and execute permissions, and replaces
// any earlier session with a new one.
bool TerminalHarness::start(const QStringList &command)
{
    if (!m_server)
        return false;
    const QString script = m_folder.filePath(QStringLiteral("run.sh"));
    QFile file(script);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(scriptRunning(command)) < 0)
        return false;
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    m_session = std::make_unique<TerminalSessionModel>(m_server, m_store->mainContext(), 30);
    m_session->setProgram(script);
    TerminalSessionModel *session = m_session.get();
    connect(m_view, &TerminalView::sendRequested, session, &TerminalSessionModel::send);
    connect(m_view, &TerminalView::terminalSizeChanged, session, &TerminalSessionModel::resize);
    session->attach(m_view);
    return true;
}

// Needs a session, so it is only called after start has succeeded.
bool TerminalHarness::finished() const
{
    const auto phase = m_session->phase();
    return phase == TerminalSessionModel::Phase::ended || phase == TerminalSessionModel::Phase::failed;
}

// The time runs from before the script is written until the session has ended or failed and one
// more frame has been shown; -1 means start failed. WaitForMoreEvents makes the loop sleep until
// an event arrives.
double TerminalHarness::run(const QStringList &command)
{
    show();
    QElapsedTimer timer;
    timer.start();
    if (!start(command))
        return -1;
    while (!finished())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    waitForFrame();
    return timer.nsecsElapsed() / 1e9;
}

// cat echoes each typed x back through the terminal; the result holds, in milliseconds, only the
// presses whose echo was shown within one second, so it can be shorter than `presses`.
QList<double> TerminalHarness::keystrokeLatencies(int presses)
{
    show();
    QList<double> latencies;
    if (!start({QStringLiteral("cat")}))
        return latencies;
    QEventLoop settle;
    QTimer::singleShot(300, &settle, &QEventLoop::quit);
    settle.exec();
    for (int i = 0; i < presses; ++i) {
        // Resets the state so that only the echo of this press counts.
        m_echoState = 0;
        const qint64 pressed = m_clock.nsecsElapsed();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QCoreApplication::sendEvent(m_window.get(), &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QCoreApplication::sendEvent(m_window.get(), &release);
        // Waits for the frame without spinning: a busy loop here would take a core from the
        // session's reader thread and the program on a small machine.
        QEventLoop shown;
        const auto connection = connect(
            m_window.get(), &QQuickWindow::frameSwapped, &shown,
            [&] {
                if (m_echoState == 3)
                    shown.quit();
            },
            Qt::QueuedConnection);
        QTimer::singleShot(1000, &shown, &QEventLoop::quit);
        // The echo may already have been shown while the events were sent; the loop is entered
        // only if not.
        if (m_echoState != 3)
            shown.exec();
        disconnect(connection);
        if (m_echoState == 3)
            latencies << (m_echoShownNs - pressed) / 1e6;
        // Typing pace: a key every 30-50 ms, not in step with the frames.
        QEventLoop pause;
        // The pause is 30 + (i·7 mod 20) ms, e.g. i = 3 gives 31 ms; values range from 30 to 49.
        QTimer::singleShot(30 + (i * 7) % 20, &pause, &QEventLoop::quit);
        pause.exec();
    }
    return latencies;
}

// Feeds the view directly, without a session; lines + rows lines are written so that `lines` of
// them scroll past the screen into the scrollback. Every tenth column holds a green '#'. The
// result is VmRSS in MiB, or -1 when it cannot be read.
double TerminalHarness::residentMegabytesWithScrollback(int lines)
{
    show();
    QByteArray line;
    for (int column = 0; column < m_view->columns(); ++column)
        line += column % 10 == 0 ? QByteArray("\x1b[32m#\x1b[0m") : QByteArray(1, char('a' + column % 26));
    line += "\r\n";
    for (int i = 0; i < lines + m_view->rows(); ++i)
        m_view->feed(line);
    waitForFrame();
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &entry : status.readAll().split('\n')) {
        if (entry.startsWith("VmRSS:"))
            return entry.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

bool TerminalHarness::screenshot(const QStringList &command, double seconds, QPoint click,
                                 const QString &path)
{
    show();
    if (!start(command))
        return false;
    const auto wait = [](double duration) {
        QEventLoop loop;
        QTimer::singleShot(static_cast<int>(duration * 1000), &loop, &QEventLoop::quit);
        loop.exec();
    };
    wait(seconds);
    // `click` is given in cells, and a negative x means no click; the press and release land at
    // the centre of that cell, followed by a second wait.
    if (click.x() >= 0) {
        const QSizeF cell = m_view->cellSize();
        const QPointF at((click.x() + 0.5) * cell.width(), (click.y() + 0.5) * cell.height());
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, m_window->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier);
            QCoreApplication::sendEvent(m_window.get(), &event);
        }
        wait(seconds);
    }
    waitForFrame();
    // False when the grabbed image cannot be saved to `path`.
    return m_window->grabWindow().save(path);
}
