#pragma once

#include "TerminalCell.h"
#include "TerminalScrollback.h"

#include <QByteArray>
#include <QSize>

#include <vector>

// The cells of the main and the alternate screen, written by libvterm's state layer (which parses
// the output and calls back here). Rows are kept as separate vectors so that scrolling a region
// rotates row handles instead of moving every cell of the screen for every new line. Lines leaving
// the top of the main screen go to the scrollback; the alternate screen has none.
class TerminalScreen {
public:
    TerminalScreen(QSize cells, TerminalScrollback &scrollback);

    QSize size() const { return m_size; }
    bool alternate() const { return m_alternate; }
    void setAlternate(bool alternate);

    const std::vector<TerminalCell> &row(int row) const { return rows()[static_cast<size_t>(row)]; }
    // Where `count` cells are written: one character (wide ones mark the next cell).
    void put(int row, int column, const TerminalCell &cell, int width);
    // Scrolls whole-width rows [top, bottom) up (positive `lines`) or down (negative), the freed
    // rows blank in `blank`'s colours.
    void scrollRows(int top, int bottom, int lines, const TerminalCell &blank);
    void moveRect(int destRow, int destColumn, int srcRow, int srcColumn, int rowCount, int columnCount);
    void erase(int top, int bottom, int left, int right, const TerminalCell &blank);
    // New size; returns how far the content (and so the cursor) moved down, in rows.
    int resize(QSize cells, int cursorRow);

    // Lines pushed into the scrollback since the last call, and how many of them displaced old ones.
    std::pair<int, int> takeScrolledLines();
    std::pair<int, int> takeDamagedRows();
    void damage(int first, int last);
    QByteArray text() const;

private:
    using Rows = std::vector<std::vector<TerminalCell>>;
    Rows &rows() { return m_buffers[m_alternate ? 1 : 0]; }
    const Rows &rows() const { return m_buffers[m_alternate ? 1 : 0]; }
    void pushToScrollback(const std::vector<TerminalCell> &row);
    static void resizeBuffer(Rows &rows, QSize cells);

    QSize m_size;
    TerminalScrollback &m_scrollback;
    Rows m_buffers[2];
    bool m_alternate = false;
    int m_damageFirst = -1;
    int m_damageLast = -1;
    int m_pushed = 0;
    int m_dropped = 0;
};
