#include "TerminalScreen.h"

#include <QString>

#include <algorithm>

TerminalScreen::TerminalScreen(QSize cells, TerminalScrollback &scrollback)
    : m_size(cells), m_scrollback(scrollback)
{
    resizeBuffer(m_buffers[0], cells);
    resizeBuffer(m_buffers[1], cells);
}

void TerminalScreen::resizeBuffer(Rows &rows, QSize cells)
{
    rows.resize(static_cast<size_t>(cells.height()));
    for (std::vector<TerminalCell> &row : rows)
        row.resize(static_cast<size_t>(cells.width()));
}

void TerminalScreen::setAlternate(bool alternate)
{
    if (alternate == m_alternate)
        return;
    m_alternate = alternate;
    if (alternate) {
        for (std::vector<TerminalCell> &row : m_buffers[1])
            std::fill(row.begin(), row.end(), TerminalCell{});
    }
    damage(0, m_size.height() - 1);
}

void TerminalScreen::put(int row, int column, const TerminalCell &cell, int width)
{
    if (row < 0 || row >= m_size.height() || column < 0 || column >= m_size.width())
        return;
    std::vector<TerminalCell> &cells = rows()[static_cast<size_t>(row)];
    // Writing over half of a wide character leaves a blank in its other half.
    if (cells[static_cast<size_t>(column)].has(TerminalCell::Continuation) && column > 0)
        cells[static_cast<size_t>(column - 1)].glyph = U' ';
    const int after = column + width;
    if (after < m_size.width() && cells[static_cast<size_t>(after)].has(TerminalCell::Continuation))
        cells[static_cast<size_t>(after)].glyph = U' ';
    cells[static_cast<size_t>(column)] = cell;
    if (width == 2) {
        cells[static_cast<size_t>(column)].glyph |= TerminalCell::Wide;
        if (column + 1 < m_size.width())
            cells[static_cast<size_t>(column + 1)] = {TerminalCell::Continuation |
                                                          (cell.flags() & ~TerminalCell::Wide),
                                                      cell.foreground, cell.background};
    }
    damage(row, row);
}

void TerminalScreen::scrollRows(int top, int bottom, int lines, const TerminalCell &blank)
{
    Rows &buffer = rows();
    const int height = bottom - top;
    const int count = std::min(std::abs(lines), height);
    if (count <= 0)
        return;
    const auto first = buffer.begin() + top;
    const auto last = buffer.begin() + bottom;
    if (lines > 0) {
        if (top == 0 && !m_alternate) {
            for (int i = 0; i < count; ++i)
                pushToScrollback(buffer[static_cast<size_t>(i)]);
        }
        std::rotate(first, first + count, last);
        erase(bottom - count, bottom, 0, m_size.width(), blank);
    } else {
        std::rotate(first, last - count, last);
        erase(top, top + count, 0, m_size.width(), blank);
    }
    damage(top, bottom - 1);
}

void TerminalScreen::pushToScrollback(const std::vector<TerminalCell> &row)
{
    // Trailing empty cells are not kept.
    int used = static_cast<int>(row.size());
    while (used > 0) {
        const TerminalCell &cell = row[static_cast<size_t>(used - 1)];
        if (cell.codepoint() != 0 || cell.background != TerminalCell::DefaultColor ||
            cell.has(TerminalCell::Reverse) || cell.has(TerminalCell::Continuation))
            break;
        --used;
    }
    if (m_scrollback.size() == m_scrollback.capacity())
        ++m_dropped;
    m_scrollback.push(row.data(), used);
    ++m_pushed;
}

void TerminalScreen::moveRect(int destRow, int destColumn, int srcRow, int srcColumn, int rowCount,
                              int columnCount)
{
    Rows &buffer = rows();
    // Rows are visited away from the overlap, and each row's span is moved with memmove semantics.
    const bool downward = destRow > srcRow;
    for (int i = 0; i < rowCount; ++i) {
        const int offset = downward ? rowCount - 1 - i : i;
        const auto &source = buffer[static_cast<size_t>(srcRow + offset)];
        auto &target = buffer[static_cast<size_t>(destRow + offset)];
        if (&source == &target) {
            std::vector<TerminalCell> span(source.begin() + srcColumn,
                                           source.begin() + srcColumn + columnCount);
            std::copy(span.begin(), span.end(), target.begin() + destColumn);
        } else {
            std::copy_n(source.begin() + srcColumn, columnCount, target.begin() + destColumn);
        }
    }
    damage(destRow, destRow + rowCount - 1);
}

void TerminalScreen::erase(int top, int bottom, int left, int right, const TerminalCell &blank)
{
    Rows &buffer = rows();
    top = std::max(0, top);
    bottom = std::min(bottom, m_size.height());
    left = std::max(0, left);
    right = std::min(right, m_size.width());
    if (top >= bottom || left >= right)
        return;
    for (int row = top; row < bottom; ++row) {
        auto &cells = buffer[static_cast<size_t>(row)];
        std::fill(cells.begin() + left, cells.begin() + right, blank);
    }
    damage(top, bottom - 1);
}

int TerminalScreen::resize(QSize cells, int cursorRow)
{
    int moved = 0;
    Rows &main = m_buffers[0];
    const int oldHeight = m_size.height();
    const int newHeight = cells.height();
    if (newHeight < oldHeight) {
        // First drop empty rows below the cursor, then send rows off the top into the scrollback.
        int excess = oldHeight - newHeight;
        while (excess > 0 && static_cast<int>(main.size()) - 1 > cursorRow &&
               std::all_of(main.back().begin(), main.back().end(), [](const TerminalCell &cell) {
                   return cell.codepoint() == 0 && cell.background == TerminalCell::DefaultColor;
               })) {
            main.pop_back();
            --excess;
        }
        for (int i = 0; i < excess; ++i)
            pushToScrollback(main[static_cast<size_t>(i)]);
        main.erase(main.begin(), main.begin() + excess);
        // The cursor is the alternate screen's while it is shown; its rows are cut at the bottom.
        moved = m_alternate ? 0 : -excess;
    } else if (newHeight > oldHeight && !m_alternate) {
        // Lines come back from the scrollback to fill the new rows at the top.
        const int restored = std::min(newHeight - oldHeight, m_scrollback.size());
        for (int i = 0; i < restored; ++i) {
            std::vector<TerminalCell> line = m_scrollback.popNewest();
            main.insert(main.begin(), std::move(line));
        }
        moved = restored;
    }
    m_pushed = 0; // lines moved by a resize are not new output
    m_dropped = 0;
    m_size = cells;
    resizeBuffer(m_buffers[0], cells);
    resizeBuffer(m_buffers[1], cells);
    damage(0, cells.height() - 1);
    return moved;
}

std::pair<int, int> TerminalScreen::takeScrolledLines()
{
    const std::pair<int, int> lines(m_pushed, m_dropped);
    m_pushed = 0;
    m_dropped = 0;
    return lines;
}

std::pair<int, int> TerminalScreen::takeDamagedRows()
{
    const std::pair<int, int> rows(m_damageFirst, m_damageLast);
    m_damageFirst = -1;
    m_damageLast = -1;
    return rows;
}

void TerminalScreen::damage(int first, int last)
{
    m_damageFirst = m_damageFirst < 0 ? first : std::min(m_damageFirst, first);
    m_damageLast = std::max(m_damageLast, last);
}

QByteArray TerminalScreen::text() const
{
    QString text;
    for (int r = 0; r < m_size.height(); ++r) {
        if (r > 0)
            text += u'\n';
        QString line;
        for (const TerminalCell &cell : row(r)) {
            if (cell.has(TerminalCell::Continuation))
                continue;
            const char32_t c = cell.codepoint();
            line += c == 0 ? QString(u' ') : QString::fromUcs4(&c, 1);
        }
        while (line.endsWith(u' '))
            line.chop(1);
        text += line;
    }
    return text.toUtf8();
}
