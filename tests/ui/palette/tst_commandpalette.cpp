/*
 * Runs the command palette inside the real main window over the sample inventory. The palette is
 * opened with Ctrl+K and steered only by typed text, arrow keys, Return, Escape and a mouse click.
 * Each step is checked through the visible items' object names and text and through the app
 * store's selection, filters and presented flag, with screenshots in light and dark appearance.
 */
#include "SampleInventory.h"
#include "WindowFixture.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(TidewickPlugin)

// The command palette in the real window: Ctrl+K, typing at once, arrows, Return, Escape.
class TestCommandPalette : public QObject {
    Q_OBJECT

    static void sample(ModelContext *context) { SampleInventory::populate(context); }

    static QString text(WindowFixture &window, const QString &objectName)
    {
        QQuickItem *item = window.findVisible(objectName);
        return item ? item->property("text").toString() : QString();
    }

private slots:
    void choosesAServerHiddenByATagFilter_data()
    {
        QTest::addColumn<QString>("appearance");
        QTest::addRow("light") << "light";
        QTest::addRow("dark") << "dark";
    }
    void choosesAServerHiddenByATagFilter()
    {
        QFETCH(QString, appearance);
        WindowFixture window(sample, appearance);
        QVERIFY(window.show());
        // A tag filter is set first, so the server chosen later is one the main list hides.
        window.store()->toggleTag(QStringLiteral("缓存"));
        QVERIFY(window.settle());

        window.key(Qt::Key_K, Qt::ControlModifier);
        QTRY_VERIFY(window.findVisible(QStringLiteral("paletteField")));
        // The field must have focus at once, since the next step types without clicking it.
        QTRY_VERIFY(window.findVisible(QStringLiteral("paletteField"))->hasActiveFocus());
        // With no query the palette already lists five servers.
        QCOMPARE(text(window, QStringLiteral("paletteCount")), QStringLiteral("5 个结果"));
        QVERIFY(!window.grab("palette-recent-" + appearance).isEmpty());

        window.type(QStringLiteral("上海"));
        QTRY_COMPARE(text(window, QStringLiteral("paletteCount")), QStringLiteral("2 个结果"));
        window.key(Qt::Key_Down);
        window.key(Qt::Key_Down); // stays on the last row
        QVERIFY(!window.grab("palette-results-" + appearance).isEmpty());
        // Return picks the highlighted row and closes the palette.
        window.key(Qt::Key_Return);
        QTRY_VERIFY(!window.store()->isPalettePresented());
        QVERIFY(window.store()->selectedServer());
        QCOMPARE(window.store()->selectedServer()->name(), QStringLiteral("上海-订单数据库-主"));
        // Choosing clears the tag filter, which is why the selection then shows up in
        // filteredServers.
        QCOMPARE(window.store()->tagFilter(), std::nullopt);
        QVERIFY(window.store()->filteredServers().contains(window.store()->selectedServer()));

        window.key(Qt::Key_K, Qt::ControlModifier);
        QTRY_VERIFY(window.findVisible(QStringLiteral("paletteField")));
        window.type(QStringLiteral("没有这台"));
        QTRY_VERIFY(window.findVisible(QStringLiteral("paletteEmpty")));
        QCOMPARE(text(window, QStringLiteral("paletteCount")), QStringLiteral("0 个结果"));
        QVERIFY(!window.grab("palette-empty-" + appearance).isEmpty());
        window.key(Qt::Key_Escape);
        QTRY_VERIFY(!window.store()->isPalettePresented());
        // Warnings are printed before the check, so a failure shows what QML reported.
        for (const QQmlError &warning : window.warnings())
            qWarning().noquote() << warning.toString();
        QVERIFY(window.warnings().isEmpty());
    }

    void backdropCloses()
    {
        WindowFixture window(sample);
        QVERIFY(window.show());
        window.key(Qt::Key_K, Qt::ControlModifier);
        QTRY_VERIFY(window.findVisible(QStringLiteral("paletteBackdrop")));
        QVERIFY(window.settle());
        // A point near the lower-left corner of the window, where the click lands on the backdrop.
        const QPointF corner(20, window.window()->height() - 20);
        QTest::mouseClick(window.window(), Qt::LeftButton, Qt::NoModifier, corner.toPoint());
        QTRY_VERIFY(!window.store()->isPalettePresented());
    }
};

QTEST_MAIN(TestCommandPalette)
#include "tst_commandpalette.moc"
