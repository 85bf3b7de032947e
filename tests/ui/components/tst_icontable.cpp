/*
 * Renders every name from IconTable::symbolNames() through SymbolIcon::render at 16 and 32 pixels.
 * Each image must have the asked size and cover at least half a row of pixels, but not every
 * pixel. Its near-opaque pixels must match the requested colour. A second test checks that an
 * unknown name is neither known nor yields an icon, while a listed name is known.
 */
#include "ui/components/IconTable.h"
#include "ui/components/SymbolIcon.h"

#include <QGuiApplication>
#include <QtTest>

// Every symbol a view names draws something, in exactly the colour asked for, at 1× and 2×.
class TestIconTable : public QObject {
    Q_OBJECT

private:
    // Any pixel with non-zero alpha counts as covered. Only pixels above alpha 200 are held to the
    // colour, within 2 per channel, so faint antialiased edges add to the count without failing
    // the colour check.
    static int coveredPixels(const QImage &image, const QColor &colour, bool *onlyThatColour)
    {
        int covered = 0;
        *onlyThatColour = true;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (pixel.alpha() == 0)
                    continue;
                ++covered;
                if (pixel.alpha() > 200 &&
                    (qAbs(pixel.red() - colour.red()) > 2 || qAbs(pixel.green() - colour.green()) > 2 ||
                     qAbs(pixel.blue() - colour.blue()) > 2))
                    *onlyThatColour = false;
            }
        }
        return covered;
    }

private slots:
    void everySymbolDraws_data()
    {
        QTest::addColumn<QString>("symbol");
        // One row per symbol, tagged with its name, so a failure names the symbol that broke.
        for (const QString &name : IconTable::symbolNames())
            QTest::addRow("%s", qPrintable(name)) << name;
    }
    void everySymbolDraws()
    {
        QFETCH(QString, symbol);
        const QColor colour(0x2D, 0x7F, 0xDB);
        for (const int pixels : {16, 32}) {
            const QImage image = SymbolIcon::render(symbol, colour, pixels);
            QCOMPARE(image.size(), QSize(pixels, pixels));
            bool onlyThatColour = false;
            const int covered =
                coveredPixels(image.convertToFormat(QImage::Format_ARGB32), colour, &onlyThatColour);
            // Something is drawn, and it is a symbol, not a filled square.
            QVERIFY2(covered >= pixels / 2,
                     qPrintable(QStringLiteral("%1 px: %2 pixels").arg(pixels).arg(covered)));
            // At 16 px the accepted range is 8 ≤ covered < 256; at 32 px it is 16 ≤ covered <
            // 1024.
            QVERIFY(covered < pixels * pixels);
            QVERIFY(onlyThatColour);
        }
    }

    void unknownNamesAreNotInTheTable()
    {
        QVERIFY(!IconTable::knows(QStringLiteral("no.such.symbol")));
        QVERIFY(IconTable::icon(QStringLiteral("no.such.symbol")).isNull());
        QVERIFY(IconTable::knows(QStringLiteral("server.rack")));
    }
};

QTEST_MAIN(TestIconTable)
#include "tst_icontable.moc"
