#pragma once

#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QTimer>

#include <chrono>

class Alarm;

// Where the app reads the time, and how time-driven code (toasts, the minute clock of the relative
// texts) learns that a moment has come. One clock is current for the whole process: the system's,
// unless a test has put its own in place (tests/support/TestClock.h), so that no code waits on
// real time in a test and every timestamp it writes is known.
class Clock {
public:
    Clock(const Clock &) = delete;
    Clock &operator=(const Clock &) = delete;
    virtual ~Clock();

    // The clock in place. Reading it is safe from any thread.
    static Clock &current();

    // The current moment, in UTC (`.toLocalTime()` for the wall clock of the desktop).
    virtual QDateTime now() const = 0;

protected:
    Clock() = default;

    // Puts `clock` in place (nullptr: the system's) and returns the one it replaces. The alarms set
    // on that one move to `clock`, each keeping the wait it had left, so an object that outlives a
    // test clock (the process-wide minute clock) keeps its rhythm on the next one.
    static Clock *install(Clock *clock);

    // The alarms set on this clock, in the order they ring: earliest moment first, and for the same
    // moment the one set first.
    QList<Alarm *> alarms() const;
    // Takes `alarm` off this clock and rings it.
    static void ring(Alarm &alarm);

    // Told after `alarm` was set on this clock (its moment is `alarm.moment()`), and after it was
    // taken off again (rung, stopped, set anew or destroyed).
    virtual void armed(Alarm &alarm) = 0;
    virtual void disarmed(Alarm &alarm) = 0;

    // The real wait of an alarm on the system clock: a timer of the alarm's own, in its thread.
    static QTimer &waitOf(Alarm &alarm);

private:
    friend class Alarm;
    void add(Alarm &alarm);
    void remove(Alarm &alarm);

    mutable QMutex m_lock;
    QList<Alarm *> m_alarms; // in the order they were set
};

// Rings once when the moment it is set for has come on the current clock: a single-shot QTimer for
// moments. Setting it again replaces the earlier moment; stopping or destroying it means it never
// rings. A moment already past rings at the clock's next turn, never within the call that sets it.
class Alarm : public QObject {
    Q_OBJECT

public:
    explicit Alarm(QObject *parent = nullptr);
    ~Alarm() override;

    void setFor(const QDateTime &moment);
    // Set for `wait` from now.
    void setIn(std::chrono::milliseconds wait);
    void stop();

    bool isSet() const { return m_clock; }
    QDateTime moment() const { return m_moment; }

signals:
    void rang();

private:
    friend class Clock;

    Clock *m_clock = nullptr; // the clock it is set on
    QDateTime m_moment;
    quint64 m_sequence = 0; // when it was set, among all alarms: the tie-break for one moment
    QTimer m_wait;
};
