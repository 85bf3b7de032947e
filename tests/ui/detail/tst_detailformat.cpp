/*
 * Table-driven checks of DetailFormat's text helpers: durations, exit codes, expiry, last
 * connection, start time, end-reason labels, and newest-first ordering of session records. The
 * tests pass their own reference day or moment into each helper that needs one, so the expected
 * strings do not depend on the machine's clock. The suite runs without a GUI application.
 */
#include "models/SessionRecord.h"
#include "ui/detail/DetailFormat.h"

#include <QtTest>

#include <memory>

class TestDetailFormat : public QObject {
    Q_OBJECT

private slots:
    void duration_data()
    {
        QTest::addColumn<QVariant>("seconds");
        QTest::addColumn<QString>("text");
        // An empty QVariant means no duration and gives the dash.
        QTest::newRow("none") << QVariant() << QStringLiteral("—");
        QTest::newRow("zero") << QVariant(0) << QStringLiteral("0s");
        QTest::newRow("59") << QVariant(59) << QStringLiteral("59s");
        // Whole minutes drop the seconds ("1m", not "1m 0s"). 3661 stays in minutes as "61m 1s",
        // with no hour unit.
        QTest::newRow("60") << QVariant(60) << QStringLiteral("1m");
        QTest::newRow("90") << QVariant(90) << QStringLiteral("1m 30s");
        QTest::newRow("120") << QVariant(120) << QStringLiteral("2m");
        QTest::newRow("3661") << QVariant(3661) << QStringLiteral("61m 1s");
    }
    void duration()
    {
        QFETCH(QVariant, seconds);
        QFETCH(QString, text);
        QCOMPARE(DetailFormat::durationText(seconds), text);
    }

    void exitText_data()
    {
        QTest::addColumn<QVariant>("code");
        QTest::addColumn<bool>("inSheet");
        QTest::addColumn<QString>("text");
        // On the card a missing code gives an empty string; in the sheet it gives "exit —".
        QTest::newRow("zero card") << QVariant(0) << false << QStringLiteral("exit 0");
        QTest::newRow("failure sheet") << QVariant(255) << true << QStringLiteral("exit 255");
        QTest::newRow("none card") << QVariant() << false << QString();
        QTest::newRow("none sheet") << QVariant() << true << QStringLiteral("exit —");
    }
    void exitText()
    {
        QFETCH(QVariant, code);
        QFETCH(bool, inSheet);
        QFETCH(QString, text);
        QCOMPARE(DetailFormat::exitText(code, inSheet), text);
    }

    void expiry_data()
    {
        QTest::addColumn<QDate>("expiry");
        QTest::addColumn<QString>("text");
        const QDate today(2026, 3, 15);
        // Only a day before the reference day gets the expired suffix; an expiry on the reference
        // day itself still shows as a plain date.
        QTest::newRow("yesterday") << today.addDays(-1) << QStringLiteral("2026/3/14 · 已到期");
        QTest::newRow("today") << today << QStringLiteral("2026/3/15");
        QTest::newRow("tomorrow") << today.addDays(1) << QStringLiteral("2026/3/16");
        QTest::newRow("none") << QDate() << QStringLiteral("—");
    }
    void expiry()
    {
        QFETCH(QDate, expiry);
        QFETCH(QString, text);
        std::optional<QDateTime> date;
        if (expiry.isValid())
            date = QDateTime(expiry, QTime(9, 30));
        QCOMPARE(DetailFormat::expiryText(date, QDate(2026, 3, 15)), text);
    }

    void lastConnection_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<bool>("prefixed");
        QTest::addColumn<QString>("text");
        // "Never" reads the same with or without the prefix; only a present time gets "上次连接 " in
        // front.
        QTest::newRow("never") << false << true << QStringLiteral("从未");
        QTest::newRow("never, grid") << false << false << QStringLiteral("从未");
        QTest::newRow("yesterday") << true << true << QStringLiteral("上次连接 昨天");
        QTest::newRow("yesterday, grid") << true << false << QStringLiteral("昨天");
    }
    void lastConnection()
    {
        QFETCH(bool, present);
        QFETCH(bool, prefixed);
        QFETCH(QString, text);
        const QDateTime now(QDate(2026, 3, 15), QTime(12, 0));
        std::optional<QDateTime> at;
        if (present)
            at = now.addDays(-1);
        QCOMPARE(DetailFormat::lastConnectionText(at, now, prefixed), text);
    }

    void startText()
    {
        const QDateTime at(QDate(2026, 3, 5), QTime(8, 7, 9));
        // The second argument adds seconds, and hours and minutes are zero-padded (08:07).
        QCOMPARE(DetailFormat::startText(at, false), QStringLiteral("2026年3月5日 08:07"));
        QCOMPARE(DetailFormat::startText(at, true), QStringLiteral("2026年3月5日 08:07:09"));
    }

    // Seven records in no order: the card keeps the newest four, the sheet all, newest first.
    void newestFirst()
    {
        std::vector<std::unique_ptr<SessionRecord>> owned;
        QList<SessionRecord *> records;
        const QDateTime base(QDate(2026, 1, 1), QTime(0, 0));
        // Days are scrambled, and the newest is day 6, so card[index] must be day 6 − index: 6, 5,
        // 4, 3.
        for (int day : {3, 6, 0, 5, 1, 4, 2}) {
            owned.push_back(std::make_unique<SessionRecord>());
            owned.back()->setStartedAt(base.addDays(day));
            records.append(owned.back().get());
        }
        const QList<SessionRecord *> card = DetailFormat::newestFirst(records, 4);
        QCOMPARE(card.size(), 4);
        for (int index = 0; index < card.size(); ++index)
            QCOMPARE(card[index]->startedAt(), base.addDays(6 - index));
        // A limit of −1 returns all seven records, with day 0, the base, last.
        const QList<SessionRecord *> all = DetailFormat::newestFirst(records, -1);
        QCOMPARE(all.size(), 7);
        QCOMPARE(all.last()->startedAt(), base);
    }

    void endReasonLabels()
    {
        QCOMPARE(DetailFormat::endReasonText(QStringLiteral("userClosed")), QStringLiteral("用户断开"));
        // An unrecognised raw reason falls back to the generic abnormal-end label.
        QCOMPARE(DetailFormat::endReasonText(QStringLiteral("bogus")), QStringLiteral("异常结束"));
    }
};

QTEST_GUILESS_MAIN(TestDetailFormat)
#include "tst_detailformat.moc"
