#include "ui/components/MinuteClock.h"

#include <QJSEngine>

MinuteClock::MinuteClock() : m_source([] { return QDateTime::currentDateTime(); }), m_now(m_source())
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &MinuteClock::tick);
    scheduleNext();
}

MinuteClock *MinuteClock::shared()
{
    static MinuteClock *clock = new MinuteClock; // lives as long as the process, like the views
    return clock;
}

MinuteClock *MinuteClock::create(QQmlEngine *, QJSEngine *engine)
{
    MinuteClock *clock = shared();
    engine->setObjectOwnership(clock, QJSEngine::CppOwnership);
    return clock;
}

void MinuteClock::tick()
{
    m_now = m_source();
    emit ticked();
    scheduleNext();
}

void MinuteClock::setSource(std::function<QDateTime()> source)
{
    m_source = std::move(source);
}

void MinuteClock::scheduleNext()
{
    // A little past the turn of the minute, so that the new minute is the one read.
    const QDateTime wallClock = QDateTime::currentDateTime();
    const qint64 intoMinute = wallClock.time().second() * 1000 + wallClock.time().msec();
    m_timer.start(int(60 * 1000 - intoMinute + 50));
}
