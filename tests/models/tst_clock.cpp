#include "TestClock.h"
#include "models/Clock.h"

#include <QtTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

const QDateTime start(QDate(2026, 3, 15), QTime(9, 0), Qt::UTC);

// What rang, in order, with the clock's time when it did.
struct Rings {
    struct Ring {
        QString name;
        QDateTime at;
    };
    QList<Ring> rings;

    void watch(Alarm &alarm, const QString &name)
    {
        QObject::connect(&alarm, &Alarm::rang, &alarm, [this, name] {
            rings.append({name, Clock::current().now()});
        });
    }
    QStringList names() const
    {
        QStringList names;
        for (const Ring &ring : rings)
            names << ring.name;
        return names;
    }
};

} // namespace

// The app's one clock: the test clock that every time-driven test relies on, and the system
// clock the app runs on.
class TestClockContract : public QObject {
    Q_OBJECT

private slots:
    // Alarms ring by their moments, not the order they were set in; one moment rings in the order
    // set. Each sees its own moment as the time; one advance past several deadlines rings them all.
    void testClockRingsDueAlarmsInTimeOrder()
    {
        TestClock clock(start);
        Rings rings;
        Alarm late, early, sameAsLate, afterTarget;
        for (auto [alarm, name] : {std::pair{&late, "late"}, std::pair{&early, "early"},
                                   std::pair{&sameAsLate, "sameAsLate"}, std::pair{&afterTarget, "after"}})
            rings.watch(*alarm, QString::fromLatin1(name));
        late.setIn(300ms);
        early.setIn(100ms);
        sameAsLate.setIn(300ms);
        afterTarget.setIn(301ms);

        clock.advance(99ms);
        QVERIFY(rings.rings.isEmpty());
        clock.advance(201ms);
        QCOMPARE(rings.names(), QStringList({"early", "late", "sameAsLate"}));
        QCOMPARE(rings.rings[0].at, start.addMSecs(100));
        QCOMPARE(rings.rings[1].at, start.addMSecs(300));
        QCOMPARE(clock.now(), start.addMSecs(300));
        QVERIFY(!early.isSet() && !late.isSet());
        QVERIFY(afterTarget.isSet());
    }

    // An alarm that is stopped, set for later, or destroyed (also by an alarm ringing before it in
    // the same advance) never rings.
    void testClockNeverRingsACancelledAlarm_data()
    {
        QTest::addColumn<QString>("cancel");
        QTest::newRow("stopped") << "stop";
        QTest::newRow("set for later") << "later";
        QTest::newRow("destroyed") << "destroy";
        QTest::newRow("destroyed by an earlier ring") << "destroyedByEarlier";
    }
    void testClockNeverRingsACancelledAlarm()
    {
        QFETCH(QString, cancel);
        TestClock clock(start);
        Rings rings;
        Alarm earlier;
        auto alarm = std::make_unique<Alarm>();
        rings.watch(earlier, "earlier");
        rings.watch(*alarm, "alarm");
        earlier.setIn(10ms);
        alarm->setIn(20ms);
        if (cancel == "stop")
            alarm->stop();
        else if (cancel == "later")
            alarm->setIn(1min);
        else if (cancel == "destroy")
            alarm.reset();
        else
            connect(&earlier, &Alarm::rang, &earlier, [&alarm] { alarm.reset(); });

        clock.advance(30s);
        QCOMPARE(rings.names(), QStringList({"earlier"}));
        if (cancel == "later") {
            clock.advance(30s);
            QCOMPARE(rings.names(), QStringList({"earlier", "alarm"}));
            QCOMPARE(rings.rings.last().at, start.addSecs(60));
        }
    }

    // An alarm set again while it rings rings again, within the same advance if due by then; a
    // moment already past rings at the next advance, never within the call that sets it.
    void testClockRingsAlarmsSetWhileRinging()
    {
        TestClock clock(start);
        Rings rings;
        Alarm everyMinute;
        rings.watch(everyMinute, "tick");
        connect(&everyMinute, &Alarm::rang, &everyMinute, [&everyMinute] { everyMinute.setIn(1min); });
        everyMinute.setIn(1min);
        clock.advance(3min + 30s);
        QCOMPARE(rings.rings.size(), 3);
        QCOMPARE(rings.rings.last().at, start.addSecs(180));
        QCOMPARE(everyMinute.moment(), start.addSecs(240));

        Alarm past;
        rings.watch(past, "past");
        past.setFor(start);
        QVERIFY(past.isSet());
        QVERIFY(!rings.names().contains("past"));
        clock.advance(0ms);
        QCOMPARE(rings.names().last(), "past");
        QCOMPARE(rings.rings.last().at, start.addSecs(210));
    }

    // The wall clock set back or forward: alarms keep the wait they had left and nothing rings.
    void testClockJumpKeepsWaits()
    {
        TestClock clock(start);
        Rings rings;
        Alarm alarm;
        rings.watch(alarm, "alarm");
        alarm.setIn(10s);
        clock.setTime(start.addSecs(-3600));
        QCOMPARE(clock.now(), start.addSecs(-3600));
        clock.advance(9999ms);
        QVERIFY(rings.rings.isEmpty());
        clock.advance(1ms);
        QCOMPARE(rings.names(), QStringList({"alarm"}));
        QCOMPARE(rings.rings[0].at, start.addSecs(-3590));
    }

    // A test clock takes over the alarms set before it, each with the wait it had left, and hands
    // them back when it goes, so that what outlives a test keeps running on the system clock.
    void testClockTakesOverAndHandsBackAlarms()
    {
        Rings rings;
        Alarm alarm;
        rings.watch(alarm, "alarm");
        alarm.setIn(1h);
        {
            TestClock clock(start);
            QVERIFY(alarm.isSet());
            QVERIFY(alarm.moment() > start.addSecs(3590) && alarm.moment() <= start.addSecs(3600));
            clock.advance(3590s);
            QVERIFY(rings.rings.isEmpty());
            alarm.setIn(30s);
            clock.advance(10s);
        }
        QVERIFY(alarm.isSet());
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QVERIFY2(alarm.moment() > now.addSecs(10) && alarm.moment() <= now.addSecs(20),
                 qPrintable(alarm.moment().toString(Qt::ISODateWithMs)));
        QVERIFY(rings.rings.isEmpty());
    }

    // The system clock: the time in UTC; alarms ring in the order of their moments, never before
    // them; a cancelled or replaced one does not ring.
    void systemClockRingsInTimeOrder()
    {
        const QDateTime before = QDateTime::currentDateTimeUtc();
        const QDateTime now = Clock::current().now();
        QCOMPARE(now.timeSpec(), Qt::UTC);
        QVERIFY(now >= before && now <= QDateTime::currentDateTimeUtc());

        Rings rings;
        Alarm last, first, second, stopped, replaced;
        auto destroyed = std::make_unique<Alarm>();
        rings.watch(last, "last");
        rings.watch(first, "first");
        rings.watch(second, "second");
        rings.watch(stopped, "stopped");
        rings.watch(replaced, "replaced");
        rings.watch(*destroyed, "destroyed");
        const QDateTime base = Clock::current().now();
        last.setFor(base.addMSecs(120));
        first.setFor(base.addMSecs(40));
        second.setFor(base.addMSecs(40));
        stopped.setFor(base.addMSecs(10));
        destroyed->setFor(base.addMSecs(10));
        replaced.setFor(base.addMSecs(10));
        replaced.setFor(base.addMSecs(80));
        stopped.stop();
        destroyed.reset();

        QTRY_COMPARE(rings.rings.size(), 4);
        QCOMPARE(rings.names(), QStringList({"first", "second", "replaced", "last"}));
        const QList<qint64> waits{40, 40, 80, 120};
        for (qsizetype i = 0; i < waits.size(); ++i)
            QVERIFY2(rings.rings[i].at >= base.addMSecs(waits[i]),
                     qPrintable(QStringLiteral("%1 rang %2 ms after the start")
                                    .arg(rings.rings[i].name)
                                    .arg(base.msecsTo(rings.rings[i].at))));
    }

    // A moment already past rings at the next turn of the event loop, not within the call.
    void systemClockRingsAPastMomentOnTheNextTurn()
    {
        Rings rings;
        Alarm alarm;
        rings.watch(alarm, "alarm");
        alarm.setFor(Clock::current().now().addSecs(-60));
        QVERIFY(rings.rings.isEmpty());
        QTRY_COMPARE(rings.rings.size(), 1);
        QVERIFY(!alarm.isSet());
    }
};

QTEST_GUILESS_MAIN(TestClockContract)
#include "tst_clock.moc"
