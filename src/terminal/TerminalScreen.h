#pragma once

#include "terminal/TerminalCell.h"
#include "terminal/TerminalLine.h"
#include "terminal/TerminalScrollback.h"

#include <QByteArray>
#include <QPoint>
#include <QSize>

#include <algorithm>
#include <vector>

// The cells of the main and the alternate screen, written by libvterm's state layer (which parses
// the output and calls back here). Rows are kept as separate vectors in a ring: scrolling the whole
// screen moves where the ring starts, scrolling a region swaps row handles, and no cell is moved
// for a new line. Lines leaving the top of the main screen go to the scrollback; the alternate
// screen has none.
//
// A row is marked wrapped when the program's text ran past its right edge into the next row
// (libvterm does not say so: a character put at the start of the next row right after one put in
// the last column, with no cursor movement of the program's in between, is such a wrap), so that a
// change of width can rewrap the main screen and the scrollback.
class TerminalScreen {
public:
    TerminalScreen(QSize cells, TerminalScrollback &scrollback);

    QSize size() const { return m_size; }
    bool alternate() const { return m_alternate; }
    void setAlternate(bool alternate);

    const TerminalLine &row(int row) const
    {
        return m_buffers[active()][static_cast<size_t>(ringIndex(row))];
    }
    // One character (wide ones mark the next cell), with its combining marks if `markCount` > 0.
    void put(int row, int column, const TerminalCell &cell, int width, const uint32_t *marks, int markCount)
    {
        // Plain text over plain text, away from the right edge (nearly always): nothing else to do.
        if (width == 1 && markCount == 0 && m_wrapRow < 0 && row >= 0 && row < m_size.height() &&
            column >= 0 && column + 2 < m_size.width()) {
            TerminalLine &target = line(row);
            TerminalCell *cells = target.cells.data() + column;
            if (target.marks.empty() && !cells[0].has(TerminalCell::Continuation) &&
                !cells[1].has(TerminalCell::Continuation)) {
                cells[0] = cell;
                damage(row, row);
                return;
            }
        }
        putWithCare(row, column, cell, width, marks, markCount);
    }
    // Plain characters (see TerminalText) of the UTF-8 in [text, end), from `column` on in `pen`'s
    // look, as many whole ones as fit in `room` columns, when they take at least `minimum` columns
    // (what put() does for each of them, at once); `ascii` when the text is printable ASCII only.
    // Returns the bytes and columns of the characters that fit, and whether they were put.
    struct Put {
        qsizetype bytes = 0;
        int width = 0;
        bool put = false;
    };
    Put putText(int row, int column, const char *text, const char *end, int room, int minimum, bool ascii,
                const TerminalCell &pen);
    // The cursor moved: the program's own moves end a possible wrap.
    void cursorMoved(QPoint cursor);
    // Scrolls whole-width rows [top, bottom) up (positive `lines`) or down (negative), the freed
    // rows blank in `blank`'s colours.
    void scrollRows(int top, int bottom, int lines, const TerminalCell &blank);
    void moveRect(int destRow, int destColumn, int srcRow, int srcColumn, int rowCount, int columnCount);
    void erase(int top, int bottom, int left, int right, const TerminalCell &blank);
    // New size; a new width rewraps the main screen and the scrollback. Returns where the main
    // screen's cursor is now (the alternate screen's stays where it was).
    QPoint resize(QSize cells, QPoint cursor);

    // Lines pushed into the scrollback since the last call, and how many of them displaced old ones.
    std::pair<int, int> takeScrolledLines();
    std::pair<int, int> takeDamagedRows();
    void damage(int first, int last)
    {
        m_damageFirst = m_damageFirst < 0 ? first : std::min(m_damageFirst, first);
        m_damageLast = std::max(m_damageLast, last);
    }
    QByteArray text() const;

private:
    using Rows = std::vector<TerminalLine>;
    int active() const { return m_alternate ? 1 : 0; }
    // Where screen row `row` of the shown screen is kept.
    int ringIndex(int row) const
    {
        const int index = row + m_origin[active()];
        return index >= m_size.height() ? index - m_size.height() : index;
    }
    TerminalLine &line(int row) { return m_buffers[active()][static_cast<size_t>(ringIndex(row))]; }
    // The rows of `buffer` in screen order from its first element on.
    void unrollRing(int buffer);
    void putWithCare(int row, int column, const TerminalCell &cell, int width, const uint32_t *marks,
                     int markCount);
    void pushToScrollback(const TerminalLine &row);
    static void resizeBuffer(Rows &rows, QSize cells);

    QSize m_size;
    TerminalScrollback &m_scrollback;
    Rows m_buffers[2];
    int m_origin[2] = {0, 0};
    bool m_alternate = false;
    int m_damageFirst = -1;
    int m_damageLast = -1;
    int m_pushed = 0;
    int m_dropped = 0;
    // The row whose last column was just written, and where the cursor is expected to wait.
    int m_wrapRow = -1;
    int m_wrapColumn = -1;
};
