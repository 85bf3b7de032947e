#include "ui/components/MinuteClock.h"

#include <QJSEngine>

MinuteClock::MinuteClock() : m_now(Clock::current().now().toLocalTime())
{
    connect(&m_nextMinute, &Alarm::rang, this, &MinuteClock::tick);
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
    m_now = Clock::current().now().toLocalTime();
    emit ticked();
    scheduleNext();
}

void MinuteClock::scheduleNext()
{
    // A little past the turn of the minute, so that the new minute is the one read.
    const QDateTime wallClock = Clock::current().now().toLocalTime();
    const qint64 intoMinute = wallClock.time().second() * 1000 + wallClock.time().msec();
    m_nextMinute.setIn(std::chrono::milliseconds(60 * 1000 - intoMinute + 50));
}
