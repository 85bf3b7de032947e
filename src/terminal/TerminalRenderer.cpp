#include "TerminalRenderer.h"

#include "TerminalBoxDrawing.h"
#include "TerminalTheme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

// From here on (past the Latin and IPA blocks) characters are drawn one by one.
constexpr char32_t FirstPlacedIndividually = 0x2B0;

} // namespace

TerminalRenderer::TerminalRenderer()
{
    setFontSize(13);
}

void TerminalRenderer::setFontSize(qreal size)
{
    QFont font;
    font.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Noto Sans Mono CJK SC")});
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setKerning(false);
    // Logical pixels to points at 96 dpi, so the desktop's text scaling still applies.
    font.setPointSizeF(size * 0.75);
    for (int variant = 0; variant < 4; ++variant) {
        m_fonts[variant] = font;
        m_fonts[variant].setBold(variant & 1);
        m_fonts[variant].setItalic(variant & 2);
    }
    const QFontMetricsF metrics(font);
    m_cellWidth = metrics.horizontalAdvance(QLatin1Char('M'));
    m_cellHeight = std::round(metrics.height() * LineSpacing);
    m_baseline = std::round((m_cellHeight - metrics.height()) / 2 + metrics.ascent());
}

QColor TerminalRenderer::color(uint32_t color, bool foreground)
{
    const uint32_t value = color & TerminalCell::ColorValueMask;
    switch (color & TerminalCell::ColorKindMask) {
    case TerminalCell::PaletteColor:
        return TerminalTheme::ansiPalette()[value & 15];
    case TerminalCell::RgbColor:
        return QColor(QRgb(value));
    default:
        return foreground ? TerminalTheme::viewForeground() : TerminalTheme::viewBackground();
    }
}

TerminalRenderer::Colors TerminalRenderer::colorsOf(const TerminalCell &cell, bool selected) const
{
    Colors colors{color(cell.foreground, true), color(cell.background, false)};
    if (cell.has(TerminalCell::Reverse) != selected)
        std::swap(colors.foreground, colors.background);
    if (cell.has(TerminalCell::Dim)) {
        colors.foreground = QColor::fromRgbF((colors.foreground.redF() + colors.background.redF()) / 2,
                                             (colors.foreground.greenF() + colors.background.greenF()) / 2,
                                             (colors.foreground.blueF() + colors.background.blueF()) / 2);
    }
    return colors;
}

const QFont &TerminalRenderer::fontFor(const TerminalCell &cell) const
{
    return m_fonts[(cell.has(TerminalCell::Bold) ? 1 : 0) + (cell.has(TerminalCell::Italic) ? 2 : 0)];
}

void TerminalRenderer::paintRow(QPainter *painter, qreal y, const std::vector<TerminalCell> &cells,
                                int selectedFrom, int selectedTo) const
{
    const int count = static_cast<int>(cells.size());
    const auto selected = [&](int column) { return column >= selectedFrom && column <= selectedTo; };
    int from = 0;
    while (from < count) {
        int to = from;
        const TerminalCell &first = cells[static_cast<size_t>(from)];
        while (to + 1 < count && cells[static_cast<size_t>(to + 1)].sameStyle(first) &&
               selected(to + 1) == selected(from))
            ++to;
        // A run ends inside a wide character only when its halves differ; keep them together.
        while (to + 1 < count && cells[static_cast<size_t>(to + 1)].has(TerminalCell::Continuation))
            ++to;
        paintRun(painter, y, cells, from, to, selected(from));
        from = to + 1;
    }
}

void TerminalRenderer::paintRun(QPainter *painter, qreal y, const std::vector<TerminalCell> &cells, int from,
                                int to, bool selected) const
{
    const TerminalCell &style = cells[static_cast<size_t>(from)];
    const Colors colors = colorsOf(style, selected);
    const qreal left = from * m_cellWidth;
    const qreal width = (to - from + 1) * m_cellWidth;
    if (style.background != TerminalCell::DefaultColor || style.has(TerminalCell::Reverse) || selected)
        painter->fillRect(QRectF(left, y, width, m_cellHeight), colors.background);

    painter->setFont(fontFor(style));
    painter->setPen(colors.foreground);
    QString narrow;
    int narrowStart = -1;
    const auto flush = [&] {
        if (!narrow.trimmed().isEmpty())
            painter->drawText(QPointF(narrowStart * m_cellWidth, y + m_baseline), narrow);
        narrow.clear();
        narrowStart = -1;
    };
    for (int column = from; column <= to; ++column) {
        const TerminalCell &cell = cells[static_cast<size_t>(column)];
        if (cell.has(TerminalCell::Continuation))
            continue;
        const char32_t c = cell.codepoint();
        // Wide characters, and narrow ones beyond the Latin letters that may come from a fallback
        // font with other advances, are placed in their own cells so the columns stay aligned.
        if (cell.has(TerminalCell::Wide) || c >= FirstPlacedIndividually) {
            flush();
            if (!TerminalBoxDrawing::draw(painter, QRectF(column * m_cellWidth, y, m_cellWidth, m_cellHeight), c,
                                          colors.foreground))
                drawGlyph(painter, column * m_cellWidth, y, c, cell.has(TerminalCell::Wide) ? 2 : 1);
            continue;
        }
        if (narrowStart < 0)
            narrowStart = column;
        narrow += c == 0 ? QChar(u' ') : QChar(static_cast<char16_t>(c)); // below U+02B0 here
    }
    flush();

    if (style.has(TerminalCell::Underline)) {
        const qreal underlineY = y + m_baseline + 2.5;
        painter->drawLine(QPointF(left, underlineY), QPointF(left + width, underlineY));
    }
    if (style.has(TerminalCell::Strike)) {
        const qreal strikeY = y + m_cellHeight / 2 + 0.5;
        painter->drawLine(QPointF(left, strikeY), QPointF(left + width, strikeY));
    }
}

void TerminalRenderer::drawGlyph(QPainter *painter, qreal x, qreal y, char32_t codepoint, int cells) const
{
    const QString glyph = QString::fromUcs4(&codepoint, 1);
    const qreal advance = QFontMetricsF(painter->font()).horizontalAdvance(glyph);
    painter->drawText(QPointF(x + (cells * m_cellWidth - advance) / 2, y + m_baseline), glyph);
}

void TerminalRenderer::paintCursor(QPainter *painter, QPoint cell, const TerminalCell &under,
                                   TerminalEmulator::CursorShape shape, bool focused) const
{
    const int cells = under.has(TerminalCell::Wide) ? 2 : 1;
    const QRectF rect(cell.x() * m_cellWidth, cell.y() * m_cellHeight, cells * m_cellWidth, m_cellHeight);
    const QColor caret = TerminalTheme::viewForeground();
    if (!focused) {
        painter->setPen(QPen(caret, 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
        return;
    }
    switch (shape) {
    case TerminalEmulator::CursorShape::Underline:
        painter->fillRect(QRectF(rect.left(), rect.bottom() - 2, rect.width(), 2), caret);
        return;
    case TerminalEmulator::CursorShape::Bar:
        painter->fillRect(QRectF(rect.left(), rect.top(), 2, rect.height()), caret);
        return;
    case TerminalEmulator::CursorShape::Block:
        break;
    }
    painter->fillRect(rect, caret);
    const char32_t c = under.codepoint();
    if (c != 0 && c != U' ') {
        painter->setFont(fontFor(under));
        painter->setPen(color(under.background, false));
        drawGlyph(painter, rect.left(), rect.top(), c, cells);
    }
}

void TerminalRenderer::paintPreedit(QPainter *painter, QPoint cell, const QString &text) const
{
    painter->setFont(m_fonts[0]);
    const QFontMetricsF metrics(m_fonts[0]);
    const qreal width = std::max(m_cellWidth, metrics.horizontalAdvance(text));
    const QRectF rect(cell.x() * m_cellWidth, cell.y() * m_cellHeight, width, m_cellHeight);
    painter->fillRect(rect, TerminalTheme::viewBackground());
    painter->setPen(TerminalTheme::viewForeground());
    painter->drawText(QPointF(rect.left(), rect.top() + m_baseline), text);
    painter->drawLine(QPointF(rect.left(), rect.top() + m_baseline + 2.5),
                      QPointF(rect.right(), rect.top() + m_baseline + 2.5));
}
