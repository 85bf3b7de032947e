/*
 * Checks PreferenceChoices' pure functions: the timeout values a picker lists for a stored value,
 * and the stop that a moved font size slider snaps to.
 */
#include "ui/settings/PreferenceChoices.h"

#include <QtTest>

// What the settings window's picker and slider offer.
class TestPreferenceChoices : public QObject {
    Q_OBJECT

private slots:
    void timeoutChoices_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<QList<int>>("choices");
        QTest::addRow("a listed value") << 10 << QList<int>{5, 10, 15, 30, 60};
        // A value missing from the standard list 5, 10, 15, 30, 60 is inserted at its sorted
        // place, so the stored value is always offered.
        QTest::addRow("20 s stored by hand takes its place") << 20 << QList<int>{5, 10, 15, 20, 30, 60};
        QTest::addRow("below the list") << 3 << QList<int>{3, 5, 10, 15, 30, 60};
        QTest::addRow("above the list") << 90 << QList<int>{5, 10, 15, 30, 60, 90};
    }
    void timeoutChoices()
    {
        QFETCH(int, current);
        QFETCH(QList<int>, choices);
        QCOMPARE(PreferenceChoices::timeoutChoices(current), choices);
    }

    void fontSizeStops_data()
    {
        QTest::addColumn<double>("moved");
        QTest::addColumn<double>("stop");
        // The rows expect half-point stops clamped to 11 through 16: 12.7 goes to 12.5, and 13.25
        // lies halfway and goes up to 13.5.
        QTest::addRow("a key up from the default 12.2") << 12.7 << 12.5;
        QTest::addRow("a key down from the default 12.2") << 11.7 << 11.5;
        QTest::addRow("a stop stays") << 14.0 << 14.0;
        QTest::addRow("halfway rounds up") << 13.25 << 13.5;
        QTest::addRow("below the range") << 10.4 << 11.0;
        QTest::addRow("above the range") << 16.6 << 16.0;
    }
    void fontSizeStops()
    {
        QFETCH(double, moved);
        QFETCH(double, stop);
        QCOMPARE(PreferenceChoices::fontSizeStop(moved), stop);
    }
};

QTEST_GUILESS_MAIN(TestPreferenceChoices)
#include "tst_preferencechoices.moc"
