#include "SampleInventory.h"
#include "WindowFixture.h"
#include "ui/components/Contrast.h"

#include <QQuickItem>
#include <QtQml/qqmlextensionplugin.h>

#include <map>

Q_IMPORT_QML_PLUGIN(TidewickPlugin)

namespace {

struct Measured {
    QString what;
    double ratio = 0;
    double needed = 0;
};

// The largest rectangle of the item that the window shows: cut by every clipping ancestor.
QRectF shownRect(const QQuickItem *item)
{
    QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    for (const QQuickItem *ancestor = item->parentItem(); ancestor; ancestor = ancestor->parentItem()) {
        if (ancestor->clip())
            rect &= ancestor->mapRectToScene(QRectF(0, 0, ancestor->width(), ancestor->height()));
    }
    return rect;
}

qreal shownOpacity(const QQuickItem *item)
{
    qreal opacity = 1;
    for (; item; item = item->parentItem())
        opacity *= item->opacity();
    return opacity;
}

// The text's contrast as the standard defines it: its colour, blended as the window blends it,
// against what is drawn behind it, the commonest colour of its rectangle that is not the text's
// own (a bold letter on a gradient covers more pixels than any one colour of the gradient). A
// small, thin glyph never reaches its colour in any pixel, so the darkest pixel is not measured.
double drawnRatio(const QImage &picture, const QRect &area, const QColor &text)
{
    const auto isInk = [&](QRgb pixel) {
        return text.alpha() == 255 && qAbs(qRed(pixel) - text.red()) + qAbs(qGreen(pixel) - text.green()) +
                                              qAbs(qBlue(pixel) - text.blue()) <
                                          24;
    };
    std::map<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (const QRgb pixel = picture.pixel(x, y) | 0xff000000u; !isInk(pixel))
                ++counts[pixel];
        }
    }
    if (counts.empty())
        return 1;
    const auto commonest = std::max_element(counts.begin(), counts.end(),
                                            [](const auto &a, const auto &b) { return a.second < b.second; });
    const QColor background = QColor::fromRgb(commonest->first);
    const auto blend = [&](float ink, float behind) {
        return ink * text.alphaF() + behind * (1 - text.alphaF());
    };
    const QColor shown =
        QColor::fromRgbF(blend(text.redF(), background.redF()), blend(text.greenF(), background.greenF()),
                         blend(text.blueF(), background.blueF()));
    return Contrast::ratio(shown, background);
}

// A view's delegate that it keeps for reuse is hidden from the scene graph but stays visible.
bool isPooledDelegate(const QQuickItem *item)
{
    const QQuickItem *content = item->parentItem();
    const QQuickItem *view = content ? content->parentItem() : nullptr;
    if (!view || !view->inherits("QQuickItemView"))
        return false;
    for (int index = 0, count = view->property("count").toInt(); index < count; ++index) {
        QQuickItem *live = nullptr;
        QMetaObject::invokeMethod(const_cast<QQuickItem *>(view), "itemAtIndex",
                                  Q_RETURN_ARG(QQuickItem *, live), Q_ARG(int, index));
        if (live == item)
            return false;
    }
    return true;
}

// Every text the person can read under `root` that has something drawn: enabled, not faded out,
// at least partly inside the window.
QList<Measured> measureTexts(QQuickWindow *window, QQuickItem *root)
{
    const QImage picture = window->grabWindow().convertToFormat(QImage::Format_RGB32);
    const qreal scale = picture.width() / window->width();
    QList<Measured> measured;
    QList<QQuickItem *> pending{root};
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeFirst();
        if (!item->isVisible() || shownOpacity(item) < 0.99 || isPooledDelegate(item))
            continue;
        pending << item->childItems();
        if (!item->inherits("QQuickText") || !item->isEnabled())
            continue;
        const QString text = item->property("text").toString().trimmed();
        const QRect area = QRectF(shownRect(item).topLeft() * scale, shownRect(item).bottomRight() * scale)
                               .toAlignedRect()
                               .intersected(picture.rect());
        if (text.isEmpty() || area.width() < 4 || area.height() < 4)
            continue;
        const QFont font = item->property("font").value<QFont>();
        const qreal pixels = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96 / 72;
        const double needed = pixels >= 18 ? Contrast::largeText : Contrast::normalText;
        const QString what =
            QStringLiteral("%1 in %2 \"%3\"")
                .arg(item->objectName(), item->parentItem()->parentItem()->metaObject()->className(),
                     text.left(40));
        measured << Measured{what, drawnRatio(picture, area, item->property("color").value<QColor>()),
                             needed};
    }
    return measured;
}

void checkTexts(QQuickWindow *window, QQuickItem *root, const QString &view)
{
    const QList<Measured> measured = measureTexts(window, root);
    QVERIFY2(measured.size() >= 5, qPrintable(view));
    QStringList faint;
    for (const Measured &text : measured) {
        if (text.ratio < text.needed)
            faint << QStringLiteral("%1: %2 (needs %3)")
                         .arg(text.what)
                         .arg(text.ratio, 0, 'f', 2)
                         .arg(text.needed);
    }
    QVERIFY2(faint.isEmpty(), qPrintable(view + QStringLiteral(":\n") + faint.join(u'\n')));
}

// A server that shows every faint text the detail has: no owner, an expired date, a failed probe.
void inventory(ModelContext *context)
{
    SampleInventory::populate(context);
    const auto servers = context->fetch<Server>();
    if (!servers)
        qFatal("cannot read the sample inventory");
    for (Server *server : *servers) {
        if (server->name() == u"堡垒机") {
            server->setExpiryDate(QDateTime::currentDateTime().addDays(-3));
            server->setLastLatencyMs(std::nullopt);
        }
    }
}

} // namespace

// Every text of the views reaches WCAG AA contrast against what is drawn behind it, measured in
// the rendered window, light and dark.
class TestTextContrast : public QObject {
    Q_OBJECT

private slots:
    void contrastFormulaMatchesTheStandard()
    {
        QCOMPARE(Contrast::ratio(Qt::black, Qt::white), 21.0);
        QCOMPARE(Contrast::ratio(Qt::white, Qt::white), 1.0);
        QVERIFY(qAbs(Contrast::ratio(QColor("#767676"), Qt::white) - 4.54) < 0.01);
        // A tint that falls short is moved until it passes; one that passes is kept.
        const QColor accent("#0F9F92");
        QVERIFY(Contrast::ratio(accent, QColor("#ECECEC")) < 4.5);
        QVERIFY(Contrast::ratio(Contrast::legible(accent, QColor("#ECECEC")), QColor("#ECECEC")) >= 4.5);
        QCOMPARE(Contrast::legible(QColor("#3ECFBF"), QColor("#2B2B2B")), QColor("#3ECFBF"));
    }

    void everyTextIsReadable_data()
    {
        QTest::addColumn<QString>("appearance");
        QTest::addRow("light") << "light";
        QTest::addRow("dark") << "dark";
    }
    void everyTextIsReadable()
    {
        QFETCH(QString, appearance);
        WindowFixture window(inventory, appearance);
        QVERIFY(window.show());
        for (Server *server : window.store()->filteredServers()) {
            if (server->name() == u"堡垒机")
                window.store()->select(server);
        }
        QVERIFY(window.settle());
        window.grab(QStringLiteral("contrast-main-") + appearance);
        checkTexts(window.window(), window.window()->contentItem(), QStringLiteral("main window"));

        // A chosen tag and a chosen group tint their rows.
        window.store()->toggleTag(QStringLiteral("跳板机"));
        window.grab(QStringLiteral("contrast-tag-") + appearance);
        checkTexts(window.window(), window.window()->contentItem(), QStringLiteral("tag chosen"));
        window.store()->clearFilters();

        window.key(Qt::Key_K, Qt::ControlModifier);
        QTRY_VERIFY(window.findVisible(QStringLiteral("commandPalette")));
        window.type(QStringLiteral("上海"));
        QTRY_VERIFY(window.findVisible(QStringLiteral("paletteCount")));
        window.grab(QStringLiteral("contrast-palette-") + appearance);
        checkTexts(window.window(), window.findVisible(QStringLiteral("commandPalette")),
                   QStringLiteral("palette"));
        window.key(Qt::Key_Escape);

        window.key(Qt::Key_N, Qt::ControlModifier);
        QTRY_VERIFY(window.findVisible(QStringLiteral("nameField")));
        window.grab(QStringLiteral("contrast-editor-") + appearance);
        checkTexts(window.window(), window.findVisible(QStringLiteral("serverEditor")),
                   QStringLiteral("editor"));
    }
};

QTEST_MAIN(TestTextContrast)
#include "tst_textcontrast.moc"
