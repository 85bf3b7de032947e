/*
 * Paints terminal rows, the cursor and input-method text with QPainter on a fixed grid whose cell
 * size setFontSize derives from the monospace font. paintRow splits a line into runs of equal
 * style and highlight and hands each run to paintRun. paintRun fills the background, draws plain
 * narrow characters as one string, sends wide, marked or non-Latin characters to drawGlyph in
 * their own cells, and then adds underline and strike. drawGlyph centres a glyph in its cells,
 * overstrikes marks the font leaves outside them, passes a base with several marks to
 * drawStackedMarks, and scales colour emoji to fit. colorsOf turns a cell's colours, reversal,
 * dimming and highlight into the pair actually drawn.
 */
#include "terminal/TerminalRenderer.h"

#include "terminal/TerminalBoxDrawing.h"
#include "terminal/TerminalTheme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// From here on (past the Latin and IPA blocks) characters are drawn one by one.
constexpr char32_t FirstPlacedIndividually = 0x2B0;

// The 26 regional indicator symbols; paintRun joins two adjacent ones into a single flag.
bool isRegionalIndicator(char32_t c)
{
    return c >= 0x1F1E6 && c <= 0x1F1FF;
}

// Emoji drawn from a colour font: the pictographs, and any character asking for emoji presentation.
bool isColourGlyph(char32_t c, const QString &glyph)
{
    // A glyph string carrying U+FE0F, such as a character with that selector among its marks, also
    // counts as colour, whatever its base.
    return (c >= 0x1F000 && c < 0x1FB00) || glyph.contains(QChar(0xFE0F));
}

} // namespace

TerminalRenderer::TerminalRenderer()
{
    // Gives the fonts and cell metrics their values before anything is painted.
    setFontSize(13);
}

void TerminalRenderer::setFontSize(qreal size)
{
    QFont font;
    // The second family supplies CJK glyphs the first one lacks.
    font.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Noto Sans Mono CJK SC")});
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    // Kerning is off so that each narrow string drawn in one call keeps the plain monospaced
    // advance per character. A size of 13 becomes 9.75 points below.
    font.setKerning(false);
    // Logical pixels to points at 96 dpi, so the desktop's text scaling still applies.
    font.setPointSizeF(size * 0.75);
    // Bit 0 of the index selects bold and bit 1 italic, the same index fontFor builds: bold italic
    // is 3.
    for (int variant = 0; variant < 4; ++variant) {
        m_fonts[variant] = font;
        m_fonts[variant].setBold(variant & 1);
        m_fonts[variant].setItalic(variant & 2);
    }
    // Emoji in colour, not the monochrome pictographs of the text fonts.
    m_emojiFont = QFont(QStringLiteral("Noto Color Emoji"));
    m_emojiFont.setPointSizeF(size * 0.75);
    const QFontMetricsF metrics(font);
    // Every x position in the grid is a multiple of this advance.
    m_cellWidth = metrics.horizontalAdvance(QLatin1Char('M'));
    // Rounded so that every row starts on a whole pixel.
    m_cellHeight = std::round(metrics.height() * LineSpacing);
    // Centres the font's height in the cell and adds the ascent. For example, a cell of 18 with a
    // font height of 15 and an ascent of 12 gives round(1.5 + 12) = 14.
    m_baseline = std::round((m_cellHeight - metrics.height()) / 2 + metrics.ascent());
    // At least one pixel, so that underlines and strikes never vanish.
    m_lineWidth = std::max<qreal>(1, std::round(metrics.lineWidth()));
}

QColor TerminalRenderer::color(uint32_t color, bool foreground) const
{
    // The kind bits choose how the value bits are read.
    const uint32_t value = color & TerminalCell::ColorValueMask;
    switch (color & TerminalCell::ColorKindMask) {
    case TerminalCell::PaletteColor:
        // Only the low four bits index the palette, so a value of 17 gives entry 1.
        return TerminalTheme::ansiPalette()[value & 15];
    case TerminalCell::RgbColor:
        return QColor(QRgb(value));
    default:
        // Default colours swap when the whole screen is reversed: the default foreground then
        // draws in the view's background colour.
        return foreground != m_reverseScreen ? TerminalTheme::viewForeground()
                                             : TerminalTheme::viewBackground();
    }
}

QColor TerminalRenderer::defaultBackground() const
{
    return color(TerminalCell::DefaultColor, false);
}

TerminalRenderer::Colors TerminalRenderer::colorsOf(const TerminalCell &cell, Highlight highlight) const
{
    Colors colors{color(cell.foreground, true), color(cell.background, false)};
    // Reverse and selection cancel each other out, so a reversed cell shows its normal colours
    // when selected.
    if (cell.has(TerminalCell::Reverse) != (highlight == Highlight::Selected))
        std::swap(colors.foreground, colors.background);
    if (cell.has(TerminalCell::Dim)) {
        // Dimming averages the foreground with the background channel by channel, so white on
        // black becomes mid grey.
        colors.foreground = QColor::fromRgbF((colors.foreground.redF() + colors.background.redF()) / 2,
                                             (colors.foreground.greenF() + colors.background.greenF()) / 2,
                                             (colors.foreground.blueF() + colors.background.blueF()) / 2);
    }
    // Search matches override the colours after reversal and dimming, giving every match the same
    // look whatever its cell style.
    if (highlight == Highlight::Match || highlight == Highlight::CurrentMatch) {
        colors.background =
            highlight == Highlight::Match ? TerminalTheme::ansiPalette()[3] : TerminalTheme::accent();
        colors.foreground = TerminalTheme::viewBackground();
    }
    return colors;
}

const QFont &TerminalRenderer::fontFor(const TerminalCell &cell) const
{
    // Builds the index in the order setFontSize filled m_fonts: bit 0 bold, bit 1 italic.
    return m_fonts[(cell.has(TerminalCell::Bold) ? 1 : 0) + (cell.has(TerminalCell::Italic) ? 2 : 0)];
}

void TerminalRenderer::paintRow(QPainter *painter, qreal y, const TerminalLine &line,
                                const std::vector<Span> &spans) const
{
    const std::vector<TerminalCell> &cells = line.cells;
    const int count = line.size();
    // The largest Highlight value among the spans covering the column (bounds inclusive), or None
    // when no span covers it.
    const auto highlightAt = [&](int column) {
        Highlight result = Highlight::None;
        for (const Span &span : spans) {
            if (column >= span.from && column <= span.to && span.highlight > result)
                result = span.highlight;
        }
        return result;
    };
    int from = 0;
    while (from < count) {
        const Highlight highlight = highlightAt(from);
        int to = from;
        const TerminalCell &first = cells[static_cast<size_t>(from)];
        // The run grows while the cells keep the first cell's style and the same highlight.
        while (to + 1 < count && cells[static_cast<size_t>(to + 1)].sameStyle(first) &&
               highlightAt(to + 1) == highlight)
            ++to;
        // A run ends inside a wide character only when its halves differ; keep them together.
        while (to + 1 < count && cells[static_cast<size_t>(to + 1)].has(TerminalCell::Continuation))
            ++to;
        // Each run paints with its first cell's style, including any continuation cells the loop
        // above pulled in.
        paintRun(painter, y, line, from, to, highlight);
        from = to + 1;
    }
}

void TerminalRenderer::paintRun(QPainter *painter, qreal y, const TerminalLine &line, int from, int to,
                                Highlight highlight) const
{
    const std::vector<TerminalCell> &cells = line.cells;
    const TerminalCell &style = cells[static_cast<size_t>(from)];
    const Colors colors = colorsOf(style, highlight);
    const qreal left = from * m_cellWidth;
    const qreal width = (to - from + 1) * m_cellWidth;
    // A default background that is neither reversed nor highlighted gets no fill here, so whatever
    // lies under the row shows through.
    if (style.background != TerminalCell::DefaultColor || style.has(TerminalCell::Reverse) ||
        highlight != Highlight::None)
        painter->fillRect(QRectF(left, y, width, m_cellHeight), colors.background);
    // Hidden text still shows its background but no characters or lines.
    if (style.has(TerminalCell::Hidden))
        return;

    painter->setFont(fontFor(style));
    painter->setPen(colors.foreground);
    QString narrow;
    int narrowStart = -1;
    // Draws the collected narrow characters in one call at their first column. A string holding
    // only spaces draws nothing.
    const auto flush = [&] {
        if (!narrow.trimmed().isEmpty())
            painter->drawText(QPointF(narrowStart * m_cellWidth, y + m_baseline), narrow);
        narrow.clear();
        narrowStart = -1;
    };
    for (int column = from; column <= to; ++column) {
        const TerminalCell &cell = cells[static_cast<size_t>(column)];
        // The wide character in the cell before this one already covers it.
        if (cell.has(TerminalCell::Continuation))
            continue;
        const char32_t c = cell.codepoint();
        // marksAt is only asked when the line has marks at all; most lines have none.
        const TerminalMarks *marks = line.marks.empty() ? nullptr : line.marksAt(column);
        // Wide characters, characters with marks, and narrow ones beyond the Latin letters that may
        // come from a fallback font with other advances, are placed in their own cells so the
        // columns stay aligned.
        if (cell.has(TerminalCell::Wide) || marks || c >= FirstPlacedIndividually) {
            flush();
            const QRectF box(column * m_cellWidth, y, m_cellWidth, m_cellHeight);
            // When TerminalBoxDrawing::draw reports that it drew the character, no font glyph is
            // drawn. Characters with marks always go to the font.
            if (!marks && TerminalBoxDrawing::draw(painter, box, c, colors.foreground))
                continue;
            QString glyph = QString::fromUcs4(&c, 1);
            int span = cell.has(TerminalCell::Wide) ? 2 : 1;
            if (marks) {
                for (char32_t mark : marks->marks) {
                    if (mark != 0)
                        glyph += QChar::fromUcs4(mark);
                }
            }
            // Two regional indicators side by side are one flag across both cells.
            if (isRegionalIndicator(c) && column < to &&
                isRegionalIndicator(cells[static_cast<size_t>(column + 1)].codepoint())) {
                const char32_t second = cells[static_cast<size_t>(column + 1)].codepoint();
                glyph += QString::fromUcs4(&second, 1);
                span = 2;
                ++column;
            }
            drawGlyph(painter, box.left(), y, glyph, span, isColourGlyph(c, glyph));
            continue;
        }
        if (narrowStart < 0)
            narrowStart = column;
        // An empty cell (0) becomes a space so that later characters keep their columns. The cast
        // is exact because c is below U+02B0 on this path.
        narrow += c == 0 ? QChar(u' ') : QChar(static_cast<char16_t>(c)); // below U+02B0 here
    }
    flush();

    if (style.underline() != TerminalCell::NoUnderline)
        paintUnderline(painter, y, from, to, style.underline(), colors.foreground);
    if (style.has(TerminalCell::Strike)) {
        // Half a pixel below the middle of the cell.
        const qreal strikeY = y + m_cellHeight / 2 + 0.5;
        painter->drawLine(QPointF(left, strikeY), QPointF(left + width, strikeY));
    }
}

void TerminalRenderer::paintUnderline(QPainter *painter, qreal y, int from, int to,
                                      TerminalCell::Underline style, const QColor &color) const
{
    // On whole pixels, so that lines stay sharp; dots, dashes and waves are laid out from the
    // start of each cell, so that neighbouring runs continue them.
    const qreal thickness = m_lineWidth;
    // Two pixels below the baseline, rounded to a whole pixel.
    const qreal top = std::round(y + m_baseline + 2);
    const qreal left = std::round(from * m_cellWidth);
    const qreal right = std::round((to + 1) * m_cellWidth);
    switch (style) {
    case TerminalCell::DoubleUnderline:
        // Two bars of the line width, with a gap of one thickness between them.
        painter->fillRect(QRectF(left, top - thickness, right - left, thickness), color);
        painter->fillRect(QRectF(left, top + thickness, right - left, thickness), color);
        return;
    case TerminalCell::DottedUnderline:
        // A dot of one thickness every two thicknesses; the last dot is cut short at the right
        // edge.
        for (qreal x = left; x < right; x += 2 * thickness)
            painter->fillRect(QRectF(x, top, std::min(thickness, right - x), thickness), color);
        return;
    case TerminalCell::DashedUnderline:
        for (int column = from; column <= to; ++column) {
            // One dash per cell, 60% of its width, starting a fifth of the way in. For a cell of
            // 8, the dash starts 2 pixels in and is 5 long.
            const qreal start = std::round(column * m_cellWidth + m_cellWidth * 0.2);
            painter->fillRect(QRectF(start, top, std::round(m_cellWidth * 0.6), thickness), color);
        }
        return;
    case TerminalCell::CurlyUnderline: {
        // One wave per cell, between the underline's place and a little below it.
        const qreal amplitude = std::max<qreal>(1, thickness);
        QPainterPath wave;
        wave.moveTo(left, top);
        // Each cell gets a rise and then a fall. With the control points at twice the amplitude,
        // each quadratic curve peaks at exactly the amplitude.
        for (int column = from; column <= to; ++column) {
            const qreal start = column * m_cellWidth;
            wave.quadTo(start + m_cellWidth / 4, top - 2 * amplitude, start + m_cellWidth / 2, top);
            wave.quadTo(start + m_cellWidth * 3 / 4, top + 2 * amplitude, start + m_cellWidth, top);
        }
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(color, thickness, Qt::SolidLine, Qt::FlatCap));
        // Moved down half a pen width so that the stroke's upper edge lies on top, as the filled
        // bars do.
        painter->drawPath(wave.translated(0, thickness / 2));
        painter->restore();
        return;
    }
    default:
        // A single underline, also used for any style not listed above.
        painter->fillRect(QRectF(left, top, right - left, thickness), color);
        return;
    }
}

void TerminalRenderer::drawGlyph(QPainter *painter, qreal x, qreal y, const QString &glyph, int cells,
                                 bool colourGlyph) const
{
    const qreal width = cells * m_cellWidth;
    // More than two code points means a base with at least two marks. The UTF-16 length alone
    // would also count a lone surrogate pair, so toUcs4 decides.
    if (!colourGlyph && glyph.size() > 2) {
        const QList<uint> codepoints = glyph.toUcs4();
        if (codepoints.size() > 2)
            return drawStackedMarks(painter, x, y, codepoints, cells);
    }
    if (!colourGlyph) {
        const QFontMetricsF metrics(painter->font());
        // Centred in its cells by the glyph's advance.
        const qreal left = x + (width - metrics.horizontalAdvance(glyph)) / 2;
        // A single UTF-16 unit is drawn without measuring its ink.
        const QRectF ink = glyph.size() > 1 ? metrics.tightBoundingRect(glyph).translated(left, 0) : QRectF();
        // Drawn as the font lays it out when the ink stays within a pixel of its own cells.
        if (ink.isEmpty() || (ink.left() >= x - 1 && ink.right() <= x + width + 1)) {
            painter->drawText(QPointF(left, y + m_baseline), glyph);
            return;
        }
        // A mark the font does not attach to its base (it would land in the next cell) is drawn
        // over the base's cell, centred, as xterm overstrikes it.
        const qsizetype baseLength = glyph.at(0).isHighSurrogate() ? 2 : 1;
        drawGlyph(painter, x, y, glyph.first(baseLength), cells, false);
        for (qsizetype i = baseLength; i < glyph.size(); ++i) {
            const qsizetype length = glyph.at(i).isHighSurrogate() ? 2 : 1;
            const QString mark = glyph.mid(i, length);
            const QRectF markInk = metrics.tightBoundingRect(mark);
            // Each mark is centred on the middle of the cells by its own ink, not by its advance.
            painter->drawText(QPointF(x + width / 2 - markInk.center().x(), y + m_baseline), mark);
            i += length - 1;
        }
        return;
    }
    // Colour emoji come at the font's size, narrower than their cells: scaled to fill them.
    const QRectF ink = QFontMetricsF(m_emojiFont).tightBoundingRect(glyph);
    if (ink.isEmpty())
        return;
    // One scale for both axes, leaving 1 pixel of width and 2 of height free. For example, two
    // cells of 8 with a 20×20 ink and a cell height of 18 give min(15/20, 16/20) = 0.75.
    const qreal scale = std::min((width - 1) / ink.width(), (m_cellHeight - 2) / ink.height());
    painter->save();
    painter->setFont(m_emojiFont);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // Translating to the cells' centre and drawing at minus the ink's centre puts the emoji's ink
    // in the middle before scaling.
    painter->translate(x + width / 2, y + m_cellHeight / 2);
    painter->scale(scale, scale);
    painter->drawText(-ink.center(), glyph);
    painter->restore();
}

void TerminalRenderer::drawStackedMarks(QPainter *painter, qreal x, qreal y, const QList<uint> &codepoints,
                                        int cells) const
{
    // The base with its first mark as the font places them; fonts rarely place a second mark on
    // the first, so each further mark is drawn with the base as the font places it, moved up
    // above what is drawn so far (or down, for marks that belong under the letter) and clipped to
    // the part beyond, so that only the mark shows there.
    const auto text = [&](qsizetype from, qsizetype count) {
        // QList<uint> and char32_t are both 32 bits, so the code points are read in place.
        return QString::fromUcs4(reinterpret_cast<const char32_t *>(codepoints.data()) + from, count);
    };
    const QString base = text(0, 1);
    // The base and its first mark go through drawGlyph, which overstrikes the mark if the font
    // leaves it outside the cell.
    drawGlyph(painter, x, y, base + text(1, 1), cells, false);
    const QFontMetricsF metrics(painter->font());
    const qreal width = cells * m_cellWidth;
    const auto inkOf = [&](const QString &glyph) {
        return metrics.tightBoundingRect(glyph).translated(x + (width - metrics.horizontalAdvance(glyph)) / 2,
                                                           y + m_baseline);
    };
    // above and below track how far the ink drawn so far reaches; each later mark is stacked
    // beyond them.
    const QRectF baseInk = inkOf(base);
    const QRectF drawn = inkOf(base + text(1, 1));
    qreal above = drawn.top();
    qreal below = drawn.bottom();
    for (qsizetype i = 2; i < codepoints.size(); ++i) {
        const QString withBase = base + text(i, 1);
        const QRectF ink = inkOf(withBase);
        const int combiningClass = QChar::combiningClass(codepoints[i]);
        // These are the Unicode combining classes of marks attached or placed below the letter.
        const bool under = combiningClass == 202 || combiningClass == 218 || combiningClass == 220 ||
                           combiningClass == 222 || combiningClass == 233;
        // Moves the base's ink so it starts one pixel beyond what is already drawn. For example,
        // with above at 10 and the base's top at 14, the shift is −5.
        const qreal shift = under ? below + 1 - baseInk.bottom() : above - 1 - baseInk.top();
        const QRectF beyond = under ? QRectF(x, below + 1, width, m_cellHeight)
                                    : QRectF(x, above - 1 - m_cellHeight, width, m_cellHeight);
        painter->save();
        // The clip keeps only the band beyond the drawn ink, so the moved base is hidden and only
        // the mark shows.
        painter->setClipRect(beyond, Qt::IntersectClip);
        painter->translate(0, shift);
        drawGlyph(painter, x, y, withBase, cells, false);
        painter->restore();
        // The new extent is the mark's ink (measured with its base) after the shift.
        if (under)
            below = ink.bottom() + shift;
        else
            above = ink.top() + shift;
    }
}

void TerminalRenderer::paintCursor(QPainter *painter, QPoint cell, const TerminalCell &under,
                                   TerminalEmulator::CursorShape shape, bool focused) const
{
    // A cursor on a wide character covers both of its cells.
    const int cells = under.has(TerminalCell::Wide) ? 2 : 1;
    const QRectF rect(cell.x() * m_cellWidth, cell.y() * m_cellHeight, cells * m_cellWidth, m_cellHeight);
    // The default foreground as drawn, so that it shows on the reversed screen too.
    const QColor caret = color(TerminalCell::DefaultColor, true);
    // Without focus the cursor is an outline inset half a pixel, so that the 1-pixel pen stays
    // inside the cell.
    if (!focused) {
        painter->setPen(QPen(caret, 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
        return;
    }
    switch (shape) {
    case TerminalEmulator::CursorShape::Underline:
        // A bar 2 pixels high along the bottom of the cell.
        painter->fillRect(QRectF(rect.left(), rect.bottom() - 2, rect.width(), 2), caret);
        return;
    case TerminalEmulator::CursorShape::Bar:
        // A bar 2 pixels wide along the left of the cell.
        painter->fillRect(QRectF(rect.left(), rect.top(), 2, rect.height()), caret);
        return;
    case TerminalEmulator::CursorShape::Block:
        break;
    }
    // The block is filled, and the character is drawn over it in the cell's background colour so
    // that it reads reversed. Empty cells and spaces draw nothing.
    painter->fillRect(rect, caret);
    const char32_t c = under.codepoint();
    if (c != 0 && c != U' ') {
        painter->setFont(fontFor(under));
        painter->setPen(color(under.background, false));
        drawGlyph(painter, rect.left(), rect.top(), QString::fromUcs4(&c, 1), cells, false);
    }
}

void TerminalRenderer::paintPreedit(QPainter *painter, QPoint cell, const QString &text) const
{
    // Composing text uses the regular font at the cursor, at least one cell wide.
    painter->setFont(m_fonts[0]);
    const QFontMetricsF metrics(m_fonts[0]);
    const qreal width = std::max(m_cellWidth, metrics.horizontalAdvance(text));
    const QRectF rect(cell.x() * m_cellWidth, cell.y() * m_cellHeight, width, m_cellHeight);
    // The text is drawn on the default background over the cells it covers and is underlined 2.5
    // pixels below the baseline.
    painter->fillRect(rect, defaultBackground());
    painter->setPen(color(TerminalCell::DefaultColor, true));
    painter->drawText(QPointF(rect.left(), rect.top() + m_baseline), text);
    painter->drawLine(QPointF(rect.left(), rect.top() + m_baseline + 2.5),
                      QPointF(rect.right(), rect.top() + m_baseline + 2.5));
}
