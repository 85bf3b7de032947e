/*
 * Checks FlowLayout, which packs children left to right and wraps them into rows. Data-driven rows
 * feed child sizes to the static measure and place functions; both take horizontal spacing, then
 * line spacing. measure returns the size needed for an offered width, or for no limit. place
 * returns each child's top-left point inside bounds. A QML scene then checks that the item applies
 * these once its window polishes it.
 */
#include "app/TidewickApp.h"
#include "ui/components/FlowLayout.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(TidewickPlugin)

Q_DECLARE_METATYPE(std::optional<qreal>)

// The wrapping row of the tag chips: how much room its children need for an offered width, and
// where each one goes.
class TestFlowLayout : public QObject {
    Q_OBJECT

private slots:
    void measures_data()
    {
        QTest::addColumn<QList<QSizeF>>("children");
        QTest::addColumn<std::optional<qreal>>("offered");
        QTest::addColumn<QSizeF>("expected");
        const QList<QSizeF> three{{40, 20}, {30, 24}, {50, 18}};
        QTest::addRow("no children") << QList<QSizeF>{} << std::optional<qreal>(100) << QSizeF(0, 0);
        QTest::addRow("no children, unlimited") << QList<QSizeF>{} << std::optional<qreal>() << QSizeF(0, 0);
        QTest::addRow("unlimited: one row, spacing between")
            << three << std::optional<qreal>() << QSizeF(40 + 5 + 30 + 5 + 50, 24);
        QTest::addRow("exactly fits one row") << three << std::optional<qreal>(130) << QSizeF(130, 24);
        // 40 + 5 + 30 = 75 fits, but adding 5 + 50 reaches 130 > 129, so the last child wraps; the
        // width is the widest row, 75.
        QTest::addRow("one short: the last wraps")
            << three << std::optional<qreal>(129) << QSizeF(75, 24 + 5 + 18);
        // The 50-wide child overflows, and the reported width is capped at the offered 45.
        QTest::addRow("each on its own row")
            << three << std::optional<qreal>(45) << QSizeF(45, 20 + 5 + 24 + 5 + 18);
        QTest::addRow("one child wider than offered: the offered width, not shrunk")
            << QList<QSizeF>{{300, 20}} << std::optional<qreal>(100) << QSizeF(100, 20);
        QTest::addRow("wide child after a narrow one gets its own row")
            << QList<QSizeF>{{20, 10}, {300, 20}} << std::optional<qreal>(100) << QSizeF(100, 10 + 5 + 20);
        // Zero width still places every child, one per row.
        QTest::addRow("zero width offered")
            << three << std::optional<qreal>(0) << QSizeF(0, 20 + 5 + 24 + 5 + 18);
    }
    void measures()
    {
        QFETCH(QList<QSizeF>, children);
        QFETCH(std::optional<qreal>, offered);
        QFETCH(QSizeF, expected);
        QCOMPARE(FlowLayout::measure(children, offered, 5, 5), expected);
    }

    void places_data()
    {
        QTest::addColumn<QList<QSizeF>>("children");
        QTest::addColumn<QRectF>("bounds");
        QTest::addColumn<QList<QPointF>>("expected");
        const QList<QSizeF> three{{40, 20}, {30, 24}, {50, 18}};
        // x advances by width plus spacing 5: 10, then 55, then 90.
        QTest::addRow("one row from the top-left corner")
            << three << QRectF(10, 7, 200, 50) << QList<QPointF>{{10, 7}, {55, 7}, {90, 7}};
        // The third child would end at 130 > 100, so it wraps to the tallest first-row child plus
        // line spacing: 24 + 6.
        QTest::addRow("wraps below the tallest of the row")
            << three << QRectF(0, 0, 100, 80) << QList<QPointF>{{0, 0}, {45, 0}, {0, 24 + 6}};
        // An overflowing child still takes a row; the next wraps to 20 + 6.
        QTest::addRow("a child wider than the bounds stays on the first row")
            << QList<QSizeF>{{300, 20}, {10, 10}} << QRectF(0, 0, 100, 50) << QList<QPointF>{{0, 0}, {0, 26}};
    }
    void places()
    {
        QFETCH(QList<QSizeF>, children);
        QFETCH(QRectF, bounds);
        QFETCH(QList<QPointF>, expected);
        QCOMPARE(FlowLayout::place(children, bounds, 5, 6), expected);
    }

    // In a scene: the item wraps its children at its width, its implicit height follows, and
    // hidden children take no room.
    void laysOutItsChildren()
    {
        QQmlEngine engine;
        TidewickApp::prepareEngine(engine);
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            import Tidewick
            FlowLayout {
                width: 100
                spacing: 5
                lineSpacing: 5
                Rectangle { implicitWidth: 40; implicitHeight: 20 }
                Rectangle { implicitWidth: 30; implicitHeight: 24 }
                Rectangle { implicitWidth: 50; implicitHeight: 18 }
                Rectangle { implicitWidth: 70; implicitHeight: 18; visible: false }
            })",
                          QUrl());
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        auto *flow = qobject_cast<FlowLayout *>(object.get());
        QVERIFY(flow);
        // Layout happens when the window polishes its items before a frame.
        QQuickWindow window;
        flow->setParentItem(window.contentItem());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // This polls because layout waits for a polish. At width 100 the third child wraps, giving
        // 24 + 5 + 18.
        QTRY_COMPARE(flow->implicitHeight(), 24 + 5 + 18.0);
        // Implicit width is the unwrapped single-row width, and it omits the hidden 70-wide child.
        QCOMPARE(flow->implicitWidth(), 40 + 5 + 30 + 5 + 50.0);
        const QList<QQuickItem *> children = flow->childItems();
        // Index 2 is the 50-wide rectangle at the start of row two: y = 24 + 5.
        QCOMPARE(children[2]->position(), QPointF(0, 29));
        QCOMPARE(children[2]->size(), QSizeF(50, 18));

        // At 200 all fit on one row, putting the third child at 40 + 5 + 30 + 5 = 80.
        flow->setWidth(200);
        QTRY_COMPARE(flow->implicitHeight(), 24.0);
        QCOMPARE(children[2]->position(), QPointF(80, 0));
    }
};

QTEST_MAIN(TestFlowLayout)
#include "tst_flowlayout.moc"
