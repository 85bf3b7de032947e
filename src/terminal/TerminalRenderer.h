#pragma once

#include "TerminalCell.h"
#include "TerminalEmulator.h"

#include <QColor>
#include <QFont>
#include <QSizeF>

#include <vector>

class QPainter;

// Draws cells in the theme's colours with a monospaced font (DejaVu Sans Mono, Noto Sans Mono CJK
// for what it lacks); wide characters fill two cells. Neighbouring cells of equal look are drawn as
// one run of text.
class TerminalRenderer {
public:
    static constexpr qreal LineSpacing = 1.4;

    TerminalRenderer();

    // Font size in logical pixels; rows are LineSpacing times the font's height.
    void setFontSize(qreal size);
    const QFont &font() const { return m_fonts[0]; }
    QSizeF cellSize() const { return {m_cellWidth, m_cellHeight}; }

    // One row at height `y`; columns from `selectedFrom` to `selectedTo` (inclusive) are selected.
    void paintRow(QPainter *painter, qreal y, const std::vector<TerminalCell> &cells, int selectedFrom,
                  int selectedTo) const;
    void paintCursor(QPainter *painter, QPoint cell, const TerminalCell &under,
                     TerminalEmulator::CursorShape shape, bool focused) const;
    // Input-method text being composed, drawn over the cells from `cell` on.
    void paintPreedit(QPainter *painter, QPoint cell, const QString &text) const;

    static QColor color(uint32_t color, bool foreground);

private:
    struct Colors {
        QColor foreground;
        QColor background;
    };
    Colors colorsOf(const TerminalCell &cell, bool selected) const;
    const QFont &fontFor(const TerminalCell &cell) const;
    void paintRun(QPainter *painter, qreal y, const std::vector<TerminalCell> &cells, int from, int to,
                  bool selected) const;
    void drawGlyph(QPainter *painter, qreal x, qreal y, char32_t codepoint, int cells) const;

    QFont m_fonts[4]; // regular, bold, italic, bold italic
    qreal m_cellWidth = 8;
    qreal m_cellHeight = 16;
    qreal m_baseline = 12;
};
