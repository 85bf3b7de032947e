#pragma once

#include "models/Clock.h"

#include <algorithm>
#include <chrono>

// A clock that stands still until the test moves it: the app's clock while it lives (the one in
// place before comes back when it goes, with the alarms still set). Moving it forward rings, in
// order and at once, every alarm that came due on the way, so a test of a toast or of the minute
// clock takes no real time. Main thread only.
class TestClock final : public Clock {
public:
    explicit TestClock(const QDateTime &start) : m_now(start.toUTC()), m_previous(install(this)) {}
    ~TestClock() override { install(m_previous); }

    QDateTime now() const override { return m_now; }

    // Time passes up to `moment` (never back): each alarm due by then rings at its own moment, the
    // earliest first, including alarms set while others ring.
    void advanceTo(const QDateTime &moment)
    {
        for (QList<Alarm *> set = alarms(); !set.isEmpty() && set.first()->moment() <= moment;
             set = alarms()) {
            m_now = std::max(m_now, set.first()->moment().toUTC());
            ring(*set.first());
        }
        m_now = std::max(m_now, moment.toUTC());
    }
    void advance(std::chrono::milliseconds by) { advanceTo(m_now.addMSecs(by.count())); }

    // The wall clock is set (by hand or by the time service): the time jumps, back or forward, and
    // nothing rings; as on the system clock, each alarm keeps the wait it had left.
    void setTime(const QDateTime &moment)
    {
        const qint64 jump = m_now.msecsTo(moment);
        m_now = moment.toUTC();
        for (Alarm *alarm : alarms())
            alarm->setFor(alarm->moment().addMSecs(jump));
    }

protected:
    void armed(Alarm &) override {}
    void disarmed(Alarm &) override {}

private:
    QDateTime m_now;
    Clock *m_previous;
};
