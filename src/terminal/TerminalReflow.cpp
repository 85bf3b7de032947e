#include "terminal/TerminalReflow.h"

#include <algorithm>
#include <climits>

std::vector<TerminalLine> TerminalReflow::rewrap(std::vector<TerminalLine> lines, int width, QPoint &cursor)
{
    std::vector<TerminalLine> out;
    out.reserve(lines.size());
    const int cursorLine = cursor.y();
    const int count = static_cast<int>(lines.size());
    for (int i = 0; i < count;) {
        TerminalLine &line = lines[static_cast<size_t>(i)];
        if (fits(line, width) && (i != cursorLine || cursor.x() < width)) {
            // Kept with its coloured blanks, cut to the width.
            if (line.size() > width) {
                line.cells.resize(static_cast<size_t>(width));
                line.clearMarks(width, INT_MAX);
            }
            if (i == cursorLine)
                cursor.setY(static_cast<int>(out.size()));
            out.push_back(std::move(line));
            ++i;
            continue;
        }
        // Join the rows of one wrapped line; a continued row ends at its last character, so the
        // blank a wide character left at the edge goes.
        TerminalLine joined;
        int cursorOffset = -1;
        for (bool more = true; more && i < count; ++i) {
            TerminalLine &row = lines[static_cast<size_t>(i)];
            const int offset = joined.size();
            if (i == cursorLine)
                cursorOffset = offset + cursor.x();
            const int length = row.textLength();
            joined.cells.insert(joined.cells.end(), row.cells.begin(), row.cells.begin() + length);
            for (TerminalMarks marks : row.marks) {
                if (marks.column >= length)
                    break;
                marks.column = static_cast<uint16_t>(marks.column + offset);
                joined.marks.push_back(marks);
            }
            more = row.wrapped;
            joined.wrapped = row.wrapped;
        }
        cut(std::move(joined), width, cursorOffset, out, cursor);
    }
    return out;
}

void TerminalReflow::cut(TerminalLine &&joined, int width, int cursorOffset, std::vector<TerminalLine> &out,
                         QPoint &cursor)
{
    const int length = joined.size();
    const size_t firstPiece = out.size();
    int start = 0;
    auto marks = joined.marks.begin();
    do {
        int take = std::min(width, length - start);
        // A wide character that does not fit in the last column starts the next row.
        if (take > 1 && start + take < length &&
            joined.cells[static_cast<size_t>(start + take)].has(TerminalCell::Continuation))
            --take;
        TerminalLine piece;
        piece.cells.assign(joined.cells.begin() + start, joined.cells.begin() + start + take);
        for (; marks != joined.marks.end() && marks->column < start + take; ++marks) {
            TerminalMarks shifted = *marks;
            shifted.column = static_cast<uint16_t>(shifted.column - start);
            piece.marks.push_back(shifted);
        }
        start += take;
        piece.wrapped = start < length || joined.wrapped;
        out.push_back(std::move(piece));
    } while (start < length);

    if (cursorOffset < 0)
        return;
    // The cursor goes to the row holding its offset; past the text it stays on the last row unless
    // it stood further out than the new width allows (just after a full row, the next character
    // starts a new one).
    int piece = static_cast<int>(firstPiece);
    int pieceStart = 0;
    while (piece + 1 < static_cast<int>(out.size()) &&
           pieceStart + out[static_cast<size_t>(piece)].size() <= cursorOffset) {
        pieceStart += out[static_cast<size_t>(piece)].size();
        ++piece;
    }
    int column = cursorOffset - pieceStart;
    while (column >= width) {
        out[static_cast<size_t>(piece)].wrapped = true;
        out.emplace_back();
        ++piece;
        column -= width;
    }
    cursor = QPoint(column, piece);
}
