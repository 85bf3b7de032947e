#pragma once

#include "terminal/TerminalCell.h"
#include "terminal/TerminalEmulator.h"
#include "terminal/TerminalLine.h"

#include <QColor>
#include <QFont>
#include <QSizeF>

#include <vector>

class QPainter;

// Draws cells in the theme's colours with a monospaced font (DejaVu Sans Mono, Noto Sans Mono CJK
// for what it lacks); wide characters fill two cells, colour emoji are scaled to their cells.
// Neighbouring cells of equal look are drawn as one run of text.
class TerminalRenderer {
public:
    static constexpr qreal LineSpacing = 1.4;

    // How a span of columns stands out; later kinds win where spans overlap.
    enum class Highlight { None, Match, CurrentMatch, Selected };
    struct Span {
        int from;
        int to; // inclusive
        Highlight highlight;
    };

    TerminalRenderer();

    // Font size in logical pixels; rows are LineSpacing times the font's height.
    void setFontSize(qreal size);
    const QFont &font() const { return m_fonts[0]; }
    QSizeF cellSize() const { return {m_cellWidth, m_cellHeight}; }
    // Reverse-screen mode: the default colours swap places.
    void setReverseScreen(bool reverse) { m_reverseScreen = reverse; }
    QColor defaultBackground() const;

    // One row at height `y`, with the highlighted spans (selection, find matches).
    void paintRow(QPainter *painter, qreal y, const TerminalLine &line, const std::vector<Span> &spans) const;
    void paintCursor(QPainter *painter, QPoint cell, const TerminalCell &under,
                     TerminalEmulator::CursorShape shape, bool focused) const;
    // Input-method text being composed, drawn over the cells from `cell` on.
    void paintPreedit(QPainter *painter, QPoint cell, const QString &text) const;

    QColor color(uint32_t color, bool foreground) const;

private:
    struct Colors {
        QColor foreground;
        QColor background;
    };
    Colors colorsOf(const TerminalCell &cell, Highlight highlight) const;
    const QFont &fontFor(const TerminalCell &cell) const;
    void paintRun(QPainter *painter, qreal y, const TerminalLine &line, int from, int to,
                  Highlight highlight) const;
    // A character with two or more combining marks, the marks stacked.
    void drawStackedMarks(QPainter *painter, qreal x, qreal y, const QList<uint> &codepoints,
                          int cells) const;
    void paintUnderline(QPainter *painter, qreal y, int from, int to, TerminalCell::Underline style,
                        const QColor &color) const;
    // The character of one cell with its marks, centred in its `cells` cells; colour emoji fill
    // them.
    void drawGlyph(QPainter *painter, qreal x, qreal y, const QString &glyph, int cells,
                   bool colourGlyph) const;

    QFont m_fonts[4]; // regular, bold, italic, bold italic
    QFont m_emojiFont;
    qreal m_cellWidth = 8;
    qreal m_cellHeight = 16;
    qreal m_baseline = 12;
    qreal m_lineWidth = 1; // of underlines, in whole pixels
    bool m_reverseScreen = false;
};
