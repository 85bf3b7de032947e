#include "models/Clock.h"

#include <QPointer>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <limits>

namespace {

// The machine's clock. Its waits run on the monotonic clock, as QTimer's do: an alarm set for 1.6 s
// from now rings 1.6 s later even when the wall clock is set in between.
class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }

protected:
    void armed(Alarm &alarm) override
    {
        QTimer &timer = waitOf(alarm);
        QObject::disconnect(&timer, &QTimer::timeout, nullptr, nullptr);
        QObject::connect(&timer, &QTimer::timeout, &alarm, [this, &alarm] { waited(alarm); });
        wait(alarm);
    }

    void disarmed(Alarm &alarm) override { waitOf(alarm).stop(); }

private:
    // QTimer counts in int milliseconds: a longer wait is taken in steps, measured again after each.
    static constexpr int longestStep = std::numeric_limits<int>::max();

    void wait(Alarm &alarm)
    {
        const qint64 left = std::max<qint64>(0, now().msecsTo(alarm.moment()));
        waitOf(alarm).start(int(std::min<qint64>(left, longestStep)));
    }

    void waited(Alarm &alarm)
    {
        if (waitOf(alarm).interval() == longestStep) {
            wait(alarm);
            return;
        }
        // Two timers started a millisecond apart may come back in either order: ring, in order,
        // every alarm of this thread that is due no later than this one, so that alarms ring in the
        // order of their moments here as on any clock.
        const QDateTime due = alarm.moment();
        QList<QPointer<Alarm>> ready;
        for (Alarm *other : alarms()) {
            if (other->moment() > due)
                break;
            if (other->thread() == QThread::currentThread())
                ready << other;
        }
        for (const QPointer<Alarm> &other : std::as_const(ready))
            if (other && other->isSet() && other->moment() <= due)
                ring(*other);
    }
};

SystemClock &systemClock()
{
    static auto *clock = new SystemClock; // never destroyed: alarms may outlive static objects
    return *clock;
}

std::atomic<Clock *> currentClock{nullptr};
std::atomic<quint64> alarmsSet{0};

} // namespace

Clock::~Clock()
{
    // Alarms still set on a clock that goes away never ring (a test clock hands them on first).
    const QMutexLocker locker(&m_lock);
    for (Alarm *alarm : std::as_const(m_alarms))
        alarm->m_clock = nullptr;
}

Clock &Clock::current()
{
    Clock *clock = currentClock.load();
    return clock ? *clock : systemClock();
}

Clock *Clock::install(Clock *clock)
{
    Clock &next = clock ? *clock : systemClock();
    Clock &previous = current();
    currentClock.store(&next);
    if (&next != &previous) {
        for (Alarm *alarm : previous.alarms()) {
            const qint64 left = previous.now().msecsTo(alarm->moment());
            previous.remove(*alarm);
            alarm->m_clock = &next;
            alarm->m_moment = next.now().addMSecs(left);
            next.add(*alarm);
        }
    }
    return &previous;
}

QList<Alarm *> Clock::alarms() const
{
    QList<Alarm *> alarms;
    {
        const QMutexLocker locker(&m_lock);
        alarms = m_alarms;
    }
    std::stable_sort(alarms.begin(), alarms.end(), [](const Alarm *a, const Alarm *b) {
        return a->m_moment != b->m_moment ? a->m_moment < b->m_moment : a->m_sequence < b->m_sequence;
    });
    return alarms;
}

void Clock::ring(Alarm &alarm)
{
    alarm.stop();
    emit alarm.rang();
}

QTimer &Clock::waitOf(Alarm &alarm)
{
    return alarm.m_wait;
}

void Clock::add(Alarm &alarm)
{
    {
        const QMutexLocker locker(&m_lock);
        m_alarms.append(&alarm);
    }
    armed(alarm);
}

void Clock::remove(Alarm &alarm)
{
    {
        const QMutexLocker locker(&m_lock);
        m_alarms.removeOne(&alarm);
    }
    disarmed(alarm);
}

Alarm::Alarm(QObject *parent) : QObject(parent), m_wait(this)
{
    m_wait.setSingleShot(true);
    // A coarse timer may come back up to 5% early; an alarm never rings before its moment.
    m_wait.setTimerType(Qt::PreciseTimer);
}

Alarm::~Alarm()
{
    stop();
}

void Alarm::setFor(const QDateTime &moment)
{
    stop();
    Clock &clock = Clock::current();
    m_clock = &clock;
    m_moment = moment;
    m_sequence = ++alarmsSet;
    clock.add(*this);
}

void Alarm::setIn(std::chrono::milliseconds wait)
{
    setFor(Clock::current().now().addMSecs(wait.count()));
}

void Alarm::stop()
{
    if (Clock *clock = std::exchange(m_clock, nullptr))
        clock->remove(*this);
}
