#include "TerminalHarness.h"

#include "TerminalView.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQuickWindow>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

TerminalHarness::TerminalHarness(int columns, int rows)
    : m_window(std::make_unique<QQuickWindow>()), m_buffer(1 << 20, Qt::Uninitialized)
{
    m_view = new TerminalView(m_window->contentItem());
    const QSizeF cell = m_view->cellSize();
    m_view->setSize(QSizeF(columns * cell.width() + 0.5, rows * cell.height() + 0.5));
    m_window->resize(m_view->size().toSize());
    connect(m_view, &TerminalView::sendRequested, this, [this](const QByteArray &bytes) {
        if (m_master >= 0 && ::write(m_master, bytes.constData(), static_cast<size_t>(bytes.size())) < 0)
            qWarning("write to the pseudo-terminal failed");
    });
    connect(
        m_window.get(), &QQuickWindow::afterSynchronizing, this,
        [this] {
            int fed = 1;
            m_echoState.compare_exchange_strong(fed, 2);
        },
        Qt::DirectConnection);
    connect(
        m_window.get(), &QQuickWindow::frameSwapped, this,
        [this] {
            int synced = 2;
            if (m_echoState.compare_exchange_strong(synced, 3))
                m_echoShownNs = m_clock.nsecsElapsed();
        },
        Qt::DirectConnection);
    m_clock.start();
}

TerminalHarness::~TerminalHarness()
{
    if (m_child > 0) {
        ::kill(m_child, SIGKILL);
        ::waitpid(m_child, nullptr, 0);
    }
    if (m_master >= 0)
        ::close(m_master);
}

void TerminalHarness::show()
{
    m_window->show();
    m_view->forceActiveFocus();
    waitForFrame();
}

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

bool TerminalHarness::start(const QStringList &command)
{
    winsize size{};
    size.ws_col = static_cast<unsigned short>(m_view->columns());
    size.ws_row = static_cast<unsigned short>(m_view->rows());
    std::vector<QByteArray> arguments;
    for (const QString &argument : command)
        arguments.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    m_child = forkpty(&m_master, nullptr, nullptr, &size);
    if (m_child < 0)
        return false;
    if (m_child == 0) {
        ::setenv("TERM", "xterm-256color", 1);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    m_finished = false;
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    m_notifier = std::make_unique<QSocketNotifier>(m_master, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &TerminalHarness::readOutput);
    return true;
}

void TerminalHarness::readOutput()
{
    // Drain what is there, but return to the event loop now and then so that frames get drawn.
    QElapsedTimer busy;
    busy.start();
    while (busy.elapsed() < 8) {
        const ssize_t count = ::read(m_master, m_buffer.data(), static_cast<size_t>(m_buffer.size()));
        if (count > 0) {
            m_view->feed(QByteArrayView(m_buffer.constData(), count));
            if (m_echoState == 0 && QByteArrayView(m_buffer.constData(), count).contains('x'))
                m_echoState = 1;
            continue;
        }
        if (count < 0 && errno == EAGAIN)
            return;
        if (count < 0 && errno == EINTR)
            continue;
        // EIO or end of file: the program is gone.
        m_notifier->setEnabled(false);
        m_finished = true;
        return;
    }
}

double TerminalHarness::run(const QStringList &command)
{
    show();
    QElapsedTimer timer;
    timer.start();
    if (!start(command))
        return -1;
    while (!m_finished)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    waitForFrame();
    const double seconds = timer.nsecsElapsed() / 1e9;
    ::waitpid(m_child, nullptr, 0);
    m_child = -1;
    return seconds;
}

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
        m_echoState = 0;
        const qint64 pressed = m_clock.nsecsElapsed();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QCoreApplication::sendEvent(m_window.get(), &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QCoreApplication::sendEvent(m_window.get(), &release);
        QElapsedTimer timeout;
        timeout.start();
        while (m_echoState != 3 && timeout.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        if (m_echoState == 3)
            latencies << (m_echoShownNs - pressed) / 1e6;
        // Typing pace: a key every 30-50 ms, not in step with the frames.
        QEventLoop pause;
        QTimer::singleShot(30 + (i * 7) % 20, &pause, &QEventLoop::quit);
        pause.exec();
    }
    return latencies;
}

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
    return m_window->grabWindow().save(path);
}
