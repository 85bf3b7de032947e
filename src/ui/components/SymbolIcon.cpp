/*
 * Draws table symbols as single-colour images in a painted Qt Quick item. paint() multiplies the
 * item's shorter side by the window's device pixel ratio and asks the static render() for an image
 * that many pixels square. render() looks the icon up in IconTable, centres its pixmap, recolours
 * every covered pixel and caches the image by name, colour and pixel size. The name, colour and
 * size setters schedule a repaint, and size also sets the implicit size.
 */
#include "ui/components/SymbolIcon.h"

#include "ui/components/IconTable.h"

#include <QHash>
#include <QLoggingCategory>
#include <QPainter>
#include <QQuickWindow>

#include <cmath>

Q_LOGGING_CATEGORY(lcSymbolIcon, "tidewick.ui.icons")

SymbolIcon::SymbolIcon(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setImplicitSize(m_size, m_size);
    setAntialiasing(true);
}

QImage SymbolIcon::render(const QString &name, const QColor &color, int pixelSize)
{
    // Rows of a list share a handful of symbols in a handful of colours.
    static QHash<QString, QImage> cache;
    // The key joins the name, the colour's ARGB in hex and the pixel size; for example, plus in
    // opaque black at 32 pixels gives plus/ff000000/32.
    const QString key = QStringLiteral("%1/%2/%3").arg(name).arg(color.rgba(), 8, 16).arg(pixelSize);
    if (auto cached = cache.constFind(key); cached != cache.cend())
        return *cached;

    const QIcon icon = IconTable::icon(name);
    // An unknown name still yields a transparent image of the requested size, and that image is
    // cached like any other.
    if (icon.isNull())
        qCWarning(lcSymbolIcon) << "no icon for symbol" << name;
    QImage image(pixelSize, pixelSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const QPixmap pixmap = icon.pixmap(QSize(pixelSize, pixelSize));
    // The pixmap can come back smaller than requested, so it is centred rather than stretched.
    painter.drawPixmap(QRect((pixelSize - pixmap.width()) / 2, (pixelSize - pixmap.height()) / 2,
                             pixmap.width(), pixmap.height()),
                       pixmap);
    // Symbolic icons are shapes: keep their coverage, take the colour of the text beside them.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    painter.end();
    cache.insert(key, image);
    return image;
}

void SymbolIcon::setName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    emit nameChanged();
    update();
}

void SymbolIcon::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    emit colorChanged();
    update();
}

void SymbolIcon::setSize(qreal size)
{
    if (qFuzzyCompare(m_size, size))
        return;
    m_size = size;
    setImplicitSize(size, size);
    emit sizeChanged();
    update();
}

void SymbolIcon::paint(QPainter *painter)
{
    if (m_name.isEmpty())
        return;
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const qreal side = std::min(width(), height());
    // The pixel count is rounded and never below one: a 16-point item at ratio 2 renders 32
    // pixels.
    const int pixels = std::max(1, int(std::lround(side * ratio)));
    const QImage image = render(m_name, m_color, pixels);
    // A non-square item draws the symbol centred within its shorter side.
    const QRectF target((width() - side) / 2, (height() - side) / 2, side, side);
    painter->drawImage(target, image);
}
