/*
 * Keeps the cell grid of the main and alternate screens as two row rings, each with its own
 * origin, read through line() so that scrolling the whole screen only moves the origin. Writes
 * come through put(), putWithCare() and putText(), which keep wide characters whole and record a
 * pending wrap in m_wrapRow and m_wrapColumn; the next write or cursorMoved() settles it, and a
 * write at the start of the next row marks the earlier row wrapped. scrollRows(), moveRect() and
 * erase() change rows and columns, and lines leaving the top of the main screen go into the shared
 * scrollback. Each change widens a damage range and scrollback counters that takeDamagedRows() and
 * takeScrolledLines() hand out and reset.
 */
#include "terminal/TerminalScreen.h"

#include "terminal/TerminalReflow.h"
#include "terminal/TerminalText.h"

#include <QString>

#include <algorithm>
#include <climits>

TerminalScreen::TerminalScreen(QSize cells, TerminalScrollback &scrollback)
    : m_size(cells), m_scrollback(scrollback)
{
    // Both buffers are sized here; setAlternate() later only blanks the alternate one and never
    // resizes it.
    resizeBuffer(m_buffers[0], cells);
    resizeBuffer(m_buffers[1], cells);
}

void TerminalScreen::resizeBuffer(Rows &rows, QSize cells)
{
    // When shrinking, rows are dropped from the end of the vector, which is the bottom of the
    // screen only while the ring origin is 0, as resize() arranges by unrolling first.
    rows.resize(static_cast<size_t>(cells.height()));
    for (TerminalLine &row : rows) {
        row.cells.resize(static_cast<size_t>(cells.width()));
        // Marks at columns from the new width on are dropped along with the cells they belonged
        // to.
        row.clearMarks(cells.width(), INT_MAX);
    }
}

void TerminalScreen::unrollRing(int buffer)
{
    Rows &rows = m_buffers[buffer];
    // Rotating by the origin puts screen row 0 at index 0; e.g. with height 24 and origin 5,
    // element 5 becomes element 0 and element 4 becomes the last.
    std::rotate(rows.begin(), rows.begin() + m_origin[buffer], rows.end());
    m_origin[buffer] = 0;
}

void TerminalScreen::setAlternate(bool alternate)
{
    if (alternate == m_alternate)
        return;
    m_alternate = alternate;
    // A pending wrap belongs to the screen being left, so it must not mark a row of the other one.
    m_wrapRow = -1;
    if (alternate) {
        // Entering the alternate screen shows it empty, with no cells, marks or wrap flags left
        // from its last use; leaving it shows the main rows as they were.
        for (TerminalLine &row : m_buffers[1]) {
            std::fill(row.cells.begin(), row.cells.end(), TerminalCell{});
            row.marks.clear();
            row.wrapped = false;
        }
    }
    damage(0, m_size.height() - 1);
}

void TerminalScreen::putWithCare(int row, int column, const TerminalCell &cell, int width,
                                 const uint32_t *marks, int markCount)
{
    const int columns = m_size.width();
    // Positions off the screen are ignored rather than clamped.
    if (row < 0 || row >= m_size.height() || column < 0 || column >= columns)
        return;
    TerminalLine &line = this->line(row);
    TerminalCell *cells = line.cells.data();

    // Text that went on at the start of the next row without a move of the program's is a wrap.
    if (m_wrapRow >= 0) {
        // Only a put at column 0 of the very next row turns the pending wrap into a wrapped flag;
        // any other put just ends it.
        if (column == 0 && row == m_wrapRow + 1)
            this->line(m_wrapRow).wrapped = true;
        m_wrapRow = -1;
    }
    const int after = column + width;
    // E.g. with 80 columns, a narrow character at column 79 gives after 80: the row is taken as
    // not wrapped until a put at the start of the next row proves otherwise, and the cursor waits
    // at 79. One at column 78 gives after 79 and the cursor at 79, since a wide character there
    // would not fit and would wrap.
    if (after >= columns - 1) {
        // The next character may wrap: from the last column, or a wide one from the one before.
        if (after >= columns)
            line.wrapped = false;
        // libvterm's cursor waits on a character that reaches the last column, else after it.
        m_wrapRow = row;
        m_wrapColumn = after >= columns ? column : after;
    }

    // Read before the write: cells[after] is the cell just past the new character (past both
    // halves when width is 2), and a continuation there has lost its lead.
    const bool beforeContinuation = after < columns && cells[after].has(TerminalCell::Continuation);
    const auto blankOut = [&](int at) {
        line.clearMarks(at, at + 1);
        cells[at].glyph = U' ';
    };
    // Writing over half of a wide character leaves a blank in its other half.
    if (cells[column].has(TerminalCell::Continuation) && column > 0)
        blankOut(column - 1);
    // The same on the right; assigning the glyph field also drops the Continuation flag, so the
    // cell becomes a plain space.
    if (beforeContinuation)
        blankOut(after);
    // Old marks go before the new cell is written, so a character without marks does not inherit
    // those of the one it replaces.
    line.clearMarks(column, column + 1);
    cells[column] = cell;
    if (markCount > 0)
        line.setMarks(column, reinterpret_cast<const char32_t *>(marks), markCount);
    // The second half takes the pen's other flags and both colours so it draws in the same look;
    // in the last column only the lead cell is written.
    if (width == 2) {
        cells[column].glyph |= TerminalCell::Wide;
        if (column + 1 < columns) {
            line.clearMarks(column + 1, column + 2);
            cells[column + 1] = {TerminalCell::Continuation | (cell.flags() & ~uint32_t(TerminalCell::Wide)),
                                 cell.foreground, cell.background};
        }
    }
    damage(row, row);
}

TerminalScreen::Put TerminalScreen::putText(int row, int column, const char *text, const char *end, int room,
                                            int minimum, bool ascii, const TerminalCell &pen)
{
    const int columns = m_size.width();
    // The last column is never filled here, so it always goes through put() and its wrap handling;
    // e.g. 80 columns from column 70 leave at most 9 columns (70 to 78). This also keeps
    // cells[after] below inside the row.
    room = std::min(room, columns - 1 - column);
    if (row < 0 || row >= m_size.height() || column < 0 || room <= 0 || text >= end)
        return {};
    // What fits, as far as needed to tell whether it is enough.
    Put fit;
    if (ascii) {
        // Printable ASCII is one byte and one column per character, so the fit is the shorter of
        // the text and the room.
        fit.width = static_cast<int>(std::min<qsizetype>(end - text, room));
        fit.bytes = fit.width;
    } else {
        // Decoding stops once `minimum` columns are reached: the measure only decides whether to
        // go on, and the write below takes as much as fits.
        while (text + fit.bytes < end && fit.width < minimum) {
            const TerminalText::Character character = TerminalText::plainCharacter(text + fit.bytes, end);
            if (fit.width + character.width > room)
                break;
            fit.width += character.width;
            fit.bytes += character.bytes;
        }
    }
    // Too little text, or a first character wider than the room, leaves the screen untouched and
    // reports what did fit with `put` false, so the caller can fall back to one character at a
    // time.
    if (fit.width < minimum || fit.width == 0)
        return fit;

    TerminalLine &line = this->line(row);
    TerminalCell *const cells = line.cells.data();
    // Writing over half of a wide character leaves a blank in its other half.
    if (column > 0 && cells[column].has(TerminalCell::Continuation)) {
        line.clearMarks(column - 1, column);
        cells[column - 1].glyph = U' ';
    }
    // The pen's bits above the codepoint are kept for every cell, and each character's codepoint
    // goes in below them.
    const uint32_t flags = pen.glyph & ~TerminalCell::CodepointMask;
    TerminalCell *cell = cells + column;
    const char *p = text;
    if (ascii) {
        for (const char *const stop = p + fit.bytes; p < stop; ++p)
            *cell++ = {flags | static_cast<unsigned char>(*p), pen.foreground, pen.background};
    } else {
        // Each character decoded once more, as long as it fits.
        TerminalCell *const limit = cell + room;
        // Bytes and columns written here can exceed `fit`, which only measured up to `minimum`;
        // the result reports what was written.
        while (p < end) {
            const TerminalText::Character character = TerminalText::plainCharacter(p, end);
            if (cell + character.width > limit)
                break;
            p += character.bytes;
            if (character.width == 1) {
                *cell++ = {flags | character.codepoint, pen.foreground, pen.background};
                continue;
            }
            // As libvterm puts a wide character: the second cell its continuation.
            *cell++ = {flags | TerminalCell::Wide | character.codepoint, pen.foreground, pen.background};
            *cell++ = {TerminalCell::Continuation | (flags & ~uint32_t(TerminalCell::Wide)), pen.foreground,
                       pen.background};
        }
    }
    // Columns written, each wide character counting two.
    const int width = static_cast<int>(cell - (cells + column));
    const int after = column + width;
    // The same wrap bookkeeping as putWithCare(): a run at column 0 right below the pending row
    // marks that row wrapped.
    if (m_wrapRow >= 0) {
        if (column == 0 && row == m_wrapRow + 1)
            this->line(m_wrapRow).wrapped = true;
        m_wrapRow = -1;
    }
    // A run can end at most just before the last column; there the cursor waits where a next wide
    // character would wrap.
    if (after == columns - 1) {
        m_wrapRow = row;
        m_wrapColumn = after;
    }
    // A wide character whose lead half was overwritten leaves its continuation as a space.
    if (cells[after].has(TerminalCell::Continuation)) {
        line.clearMarks(after, after + 1);
        cells[after].glyph = U' ';
    }
    // Marks of every overwritten cell go, since text put this way carries none.
    line.clearMarks(column, after);
    damage(row, row);
    return {p - text, width, true};
}

void TerminalScreen::cursorMoved(QPoint cursor)
{
    // A pending wrap survives only a cursor at the place libvterm leaves it after the last write;
    // e.g. after column 79 of row 5 on 80 columns, (79, 5) keeps it, while a carriage return to
    // (0, 5) ends it.
    if (m_wrapRow >= 0 && (cursor.y() != m_wrapRow || cursor.x() != m_wrapColumn))
        m_wrapRow = -1;
}

void TerminalScreen::scrollRows(int top, int bottom, int lines, const TerminalCell &blank)
{
    const int height = bottom - top;
    // Scrolling by more lines than the region holds clears it; zero lines or an empty region do
    // nothing.
    const int count = std::min(std::abs(lines), height);
    if (count <= 0)
        return;
    const bool wholeScreen = top == 0 && bottom == m_size.height();
    int &origin = m_origin[active()];
    // A pending wrap moves with its row, e.g. row 10 scrolled up by 3 becomes row 7, and is
    // forgotten once it leaves the region.
    if (m_wrapRow >= top && m_wrapRow < bottom) {
        m_wrapRow += lines > 0 ? -count : count;
        if (m_wrapRow < top || m_wrapRow >= bottom)
            m_wrapRow = -1;
    }
    // The rows that scroll out end up where the new blank rows go, in any order.
    if (lines > 0) {
        // Rows are pushed before they are rotated away or erased; any region starting at row 0
        // feeds the scrollback, but the alternate screen never does.
        if (top == 0 && !m_alternate) {
            for (int i = 0; i < count; ++i)
                pushToScrollback(line(i));
        }
        if (wholeScreen) {
            // E.g. height 24, origin 20, up by 6 gives origin 2, so screen row 0 is what was row
            // 6.
            origin = (origin + count) % m_size.height();
        } else {
            // Each row handle is swapped with the one `count` rows below, so rows move up without
            // copying cells.
            for (int row = top; row + count < bottom; ++row)
                std::swap(line(row), line(row + count));
        }
        // The rows now at the bottom still hold old content and are overwritten with `blank`.
        erase(bottom - count, bottom, 0, m_size.width(), blank);
    } else {
        if (wholeScreen) {
            // Adding the height keeps the sum positive: origin 0, height 24, down by 3 gives 21,
            // so the old last three rows come to the top and are erased.
            origin = (origin + m_size.height() - count) % m_size.height();
        } else {
            for (int row = bottom - 1; row - count >= top; --row)
                std::swap(line(row), line(row - count));
        }
        erase(top, top + count, 0, m_size.width(), blank);
    }
    damage(top, bottom - 1);
}

// A push into a full scrollback replaces its oldest line, so it is counted as dropped before the
// push; every push counts in m_pushed.
void TerminalScreen::pushToScrollback(const TerminalLine &row)
{
    // Trailing empty cells are not kept.
    if (m_scrollback.size() == m_scrollback.capacity())
        ++m_dropped;
    m_scrollback.push(row, row.usedLength());
    ++m_pushed;
}

void TerminalScreen::moveRect(int destRow, int destColumn, int srcRow, int srcColumn, int rowCount,
                              int columnCount)
{
    // Rows are visited away from the overlap, and each row's span is moved with memmove semantics.
    const bool downward = destRow > srcRow;
    for (int i = 0; i < rowCount; ++i) {
        // Moving down, rows go from the last up: e.g. rows 2 to 4 moved to 3 to 5 are copied as 4,
        // 3, 2, so each source row is read before it is overwritten.
        const int offset = downward ? rowCount - 1 - i : i;
        const TerminalLine &source = line(srcRow + offset);
        TerminalLine &target = line(destRow + offset);
        // Marks in the source span are gathered first, columns shifted to the target, because
        // clearing the target's marks below would lose them when source and target are the same
        // row.
        std::vector<TerminalMarks> movedMarks;
        for (const TerminalMarks &marks : source.marks) {
            if (marks.column >= srcColumn && marks.column < srcColumn + columnCount) {
                movedMarks.push_back(marks);
                movedMarks.back().column = static_cast<uint16_t>(marks.column - srcColumn + destColumn);
            }
        }
        if (&source == &target) {
            // Within one row the span is copied out first, so overlapping columns are read before
            // they are written.
            std::vector<TerminalCell> span(source.cells.begin() + srcColumn,
                                           source.cells.begin() + srcColumn + columnCount);
            std::copy(span.begin(), span.end(), target.cells.begin() + destColumn);
        } else {
            std::copy_n(source.cells.begin() + srcColumn, columnCount, target.cells.begin() + destColumn);
        }
        target.clearMarks(destColumn, destColumn + columnCount);
        for (const TerminalMarks &marks : movedMarks)
            target.setMarks(marks.column, marks.marks.data(), TerminalMarks::MaxMarks);
    }
    // Only the target rows change; the source cells keep their content.
    damage(destRow, destRow + rowCount - 1);
}

void TerminalScreen::erase(int top, int bottom, int left, int right, const TerminalCell &blank)
{
    // The rectangle is clipped to the screen; an empty result does nothing.
    top = std::max(0, top);
    bottom = std::min(bottom, m_size.height());
    left = std::max(0, left);
    right = std::min(right, m_size.width());
    if (top >= bottom || left >= right)
        return;
    for (int row = top; row < bottom; ++row) {
        TerminalLine &cells = line(row);
        std::fill(cells.cells.begin() + left, cells.cells.begin() + right, blank);
        cells.clearMarks(left, right);
        // A row erased to its right edge no longer ends in text that runs on, so it loses its
        // wrapped flag; partial erases keep it.
        if (right == m_size.width())
            cells.wrapped = false;
    }
    damage(top, bottom - 1);
}

QPoint TerminalScreen::resize(QSize cells, QPoint cursor)
{
    // Both rings are unrolled so that vector order is screen order for the row moves below and for
    // resizeBuffer(), which adds and drops rows at the end.
    unrollRing(0);
    unrollRing(1);
    Rows &main = m_buffers[0];
    const int oldHeight = m_size.height();
    const int newHeight = cells.height();
    const bool widthChanged = cells.width() != m_size.width();

    // The rows in use: up to the cursor (while the main screen is shown; libvterm keeps the main
    // screen's cursor to itself meanwhile) and the last one showing anything.
    int lastUsed = m_alternate ? -1 : cursor.y();
    // Scans up from the bottom for a row with content, stopping at the cursor's row so it and all
    // rows above are kept even if blank; e.g. height 24, cursor row 10 and nothing below give
    // lastUsed 10.
    for (int row = oldHeight - 1; row > lastUsed; --row) {
        if (main[static_cast<size_t>(row)].usedLength() > 0) {
            lastUsed = row;
            break;
        }
    }
    // Blank rows below go first when the screen gets shorter.
    const int blankBelow = oldHeight - 1 - lastUsed;
    // E.g. 13 blank rows below and a screen 4 rows shorter leave 9 blank rows, so nothing leaves
    // the top.
    const int newBlankBelow =
        newHeight >= oldHeight ? blankBelow : std::max(0, blankBelow - (oldHeight - newHeight));

    std::vector<TerminalLine> lines;
    // The cursor is followed through the rewrap; (0, -1) stands for none while the alternate
    // screen is shown.
    QPoint where = m_alternate ? QPoint(0, -1) : cursor;
    if (widthChanged) {
        // A line wrapped from the scrollback onto the screen is rewrapped as a whole.
        while (m_scrollback.newestWrapped())
            lines.insert(lines.begin(), m_scrollback.popNewest());
        // Lines taken back from the scrollback come before the screen's rows, so the cursor's row
        // moves down by their count.
        if (where.y() >= 0)
            where.ry() += static_cast<int>(lines.size());
        // The rest of the scrollback is rewrapped on its own, once the lines running onto the
        // screen are off it.
        m_scrollback.reflow(cells.width());
    }
    // Rows below lastUsed are left behind; resizeBuffer() adds blank rows in their place.
    std::move(main.begin(), main.begin() + lastUsed + 1, std::back_inserter(lines));
    if (widthChanged)
        lines = TerminalReflow::rewrap(std::move(lines), cells.width(), where);

    // Lines leave the top for the scrollback, or come back from it to fill new rows at the top.
    const int count = static_cast<int>(lines.size());
    // Lines that don't fit above the kept blank rows go to the scrollback; e.g. 30 lines after
    // narrowing on a 24-row screen with no blank rows push 6.
    const int top = std::max(0, count + newBlankBelow - newHeight);
    for (int i = 0; i < top; ++i)
        pushToScrollback(lines[static_cast<size_t>(i)]);
    int restored = 0;
    // Only while the main screen is shown do lines come back; e.g. growing from 24 to 30 rows with
    // all 24 kept and no blank rows restores up to 6.
    if (!m_alternate)
        restored = std::min(newHeight - (count - top) - newBlankBelow, m_scrollback.size());
    Rows rows;
    rows.reserve(static_cast<size_t>(newHeight));
    // popNewest() gives newest first, so the rows are reversed to keep the scrollback's order on
    // screen.
    for (int i = 0; i < restored; ++i)
        rows.push_back(m_scrollback.popNewest());
    std::reverse(rows.begin(), rows.end());
    std::move(lines.begin() + top, lines.end(), std::back_inserter(rows));
    main = std::move(rows);

    // This also discards counts not yet taken before the resize.
    m_pushed = 0; // lines moved by a resize are not new output
    m_dropped = 0;
    m_wrapRow = -1;
    m_size = cells;
    // Restored scrollback lines may be shorter than the width and the main rows fewer than the
    // height; both are padded here, and the alternate screen is cropped or padded without
    // rewrapping.
    resizeBuffer(m_buffers[0], cells);
    resizeBuffer(m_buffers[1], cells);
    damage(0, cells.height() - 1);
    if (m_alternate)
        return cursor;
    // The cursor's row moves up with the lines pushed and down with those restored; e.g. row 23
    // with 6 pushed becomes 17. The column is held inside the new width.
    return {std::min(where.x(), cells.width() - 1), std::max(0, where.y() - top + restored)};
}

std::pair<int, int> TerminalScreen::takeScrolledLines()
{
    // Both counts reset, so each scrolled line is reported once.
    const std::pair<int, int> lines(m_pushed, m_dropped);
    m_pushed = 0;
    m_dropped = 0;
    return lines;
}

std::pair<int, int> TerminalScreen::takeDamagedRows()
{
    // (-1, -1) means nothing changed since the last call.
    const std::pair<int, int> rows(m_damageFirst, m_damageLast);
    m_damageFirst = -1;
    m_damageLast = -1;
    return rows;
}

QByteArray TerminalScreen::text() const
{
    QString text;
    // Rows of the shown screen, joined by newlines with none after the last, each without trailing
    // spaces.
    for (int r = 0; r < m_size.height(); ++r) {
        if (r > 0)
            text += u'\n';
        QString line;
        row(r).appendText(line, 0, m_size.width() - 1);
        while (line.endsWith(u' '))
            line.chop(1);
        text += line;
    }
    return text.toUtf8();
}
