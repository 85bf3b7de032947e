#pragma once

#include "TerminalCell.h"
#include "TerminalLine.h"
#include "TerminalScrollback.h"

#include <QByteArray>
#include <QPoint>
#include <QSize>

#include <vector>

// The cells of the main and the alternate screen, written by libvterm's state layer (which parses
// the output and calls back here). Rows are kept as separate vectors so that scrolling a region
// rotates row handles instead of moving every cell of the screen for every new line. Lines leaving
// the top of the main screen go to the scrollback; the alternate screen has none.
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

    const TerminalLine &row(int row) const { return rows()[static_cast<size_t>(row)]; }
    // One character (wide ones mark the next cell), with its combining marks if `markCount` > 0.
    void put(int row, int column, const TerminalCell &cell, int width, const uint32_t *marks, int markCount);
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
    void damage(int first, int last);
    QByteArray text() const;

private:
    using Rows = std::vector<TerminalLine>;
    Rows &rows() { return m_buffers[m_alternate ? 1 : 0]; }
    const Rows &rows() const { return m_buffers[m_alternate ? 1 : 0]; }
    void pushToScrollback(const TerminalLine &row);
    static void resizeBuffer(Rows &rows, QSize cells);

    QSize m_size;
    TerminalScrollback &m_scrollback;
    Rows m_buffers[2];
    bool m_alternate = false;
    int m_damageFirst = -1;
    int m_damageLast = -1;
    int m_pushed = 0;
    int m_dropped = 0;
    // The row whose last column was just written, and where the cursor is expected to wait.
    int m_wrapRow = -1;
    int m_wrapColumn = -1;
};
