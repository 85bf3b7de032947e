/*
 * Reports on standard error when a window first shows a frame, and only when
 * TIDEWICK_REPORT_FIRST_FRAME is set. The handler attached to frameSwapped disconnects itself on
 * its first run. It then prints the monotonic clock in nanoseconds and the resident memory, and
 * with the value "quit" it queues the application's quit.
 */
#include "app/FirstFrameReport.h"

#include <QCoreApplication>
#include <QFile>
#include <QQuickWindow>

#include <cstdio>
#include <ctime>

namespace {

// Reads VmRSS from /proc/self/status, so a line "VmRSS:   12345 kB" gives 12345; it returns -1
// when the file cannot be opened or has no such line.
qint64 residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

} // namespace

namespace FirstFrameReport {

void attach(QQuickWindow *window)
{
    const QByteArray mode = qgetenv("TIDEWICK_REPORT_FIRST_FRAME");
    if (mode.isEmpty() || !window)
        return;
    // The connection lives in a shared pointer so the lambda can capture it before connect has
    // assigned it, and can later disconnect itself.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(window, &QQuickWindow::frameSwapped, window, [connection, mode] {
        QObject::disconnect(*connection);
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::fprintf(stderr, "first-frame monotonic-ns=%lld rss-kb=%lld\n",
                     static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec,
                     static_cast<long long>(residentKilobytes()));
        std::fflush(stderr);
        if (mode == "quit")
            QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                                      Qt::QueuedConnection);
    });
}

} // namespace FirstFrameReport
