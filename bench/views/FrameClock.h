#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QList>
#include <QObject>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <functional>

// Frame timing of the real window: waiting for presented frames, and the figures printed.
namespace FrameClock {

inline double percentile(QList<double> values, double fraction)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min<qsizetype>(values.size() - 1, qsizetype(fraction * double(values.size())))];
}

inline double milliseconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Waits, frame by frame, until `done` holds when a frame is presented; false after `timeoutMs`.
// The software renderer synchronises, draws and swaps in one go on this thread, so a condition
// true at the swap was true when that frame's scene was synchronised.
inline bool frameWhere(QQuickWindow *window, const std::function<bool()> &done, int timeoutMs = 5000)
{
    QEventLoop loop;
    const auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, &loop, [&] {
        if (done())
            loop.quit();
        else
            window->update();
    });
    QTimer::singleShot(timeoutMs, &loop, [&] { loop.exit(1); });
    window->update();
    const bool reached = loop.exec() == 0;
    QObject::disconnect(connection);
    return reached;
}

inline bool nextFrame(QQuickWindow *window)
{
    return frameWhere(
        window, [] { return true; }, 1000);
}

inline void settle(QQuickWindow *window, int frames = 10)
{
    for (int i = 0; i < frames; ++i)
        nextFrame(window);
}

// Keeps the window drawing a new frame after every frame and keeps the longest time between two
// presented frames, while it lives.
class GapRecorder {
public:
    explicit GapRecorder(QQuickWindow *window)
    {
        m_sinceLast.start();
        m_connection = QObject::connect(window, &QQuickWindow::frameSwapped, [this, window] {
            m_longest = std::max(m_longest, milliseconds(m_sinceLast));
            m_sinceLast.restart();
            ++m_frames;
            QTimer::singleShot(0, window, [window] { window->update(); });
        });
        window->update();
    }
    ~GapRecorder() { QObject::disconnect(m_connection); }
    GapRecorder(const GapRecorder &) = delete;
    GapRecorder &operator=(const GapRecorder &) = delete;

    // Also counts the time since the last frame, for work that ends before the next one.
    double longestMs() const { return std::max(m_longest, milliseconds(m_sinceLast)); }
    int frames() const { return m_frames; }

private:
    QMetaObject::Connection m_connection;
    QElapsedTimer m_sinceLast;
    double m_longest = 0;
    int m_frames = 0;
};

} // namespace FrameClock
