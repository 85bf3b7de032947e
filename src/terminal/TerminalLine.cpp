/*
 * Keeps a line's combining marks in a vector sorted by column, found and updated by binary search,
 * and reads the line back as text or measures how much of it is in use.
 */
#include "terminal/TerminalLine.h"

#include <algorithm>

namespace {

bool before(const TerminalMarks &marks, int column)
{
    return marks.column < column;
}

} // namespace

const TerminalMarks *TerminalLine::marksAt(int column) const
{
    // Because marks stay sorted by column, lower_bound finds the entry for `column` when one
    // exists.
    const auto found = std::lower_bound(marks.begin(), marks.end(), column, before);
    return found != marks.end() && found->column == column ? &*found : nullptr;
}

void TerminalLine::setMarks(int column, const char32_t *codepoints, int count)
{
    TerminalMarks entry;
    entry.column = static_cast<uint16_t>(column);
    // Codepoints beyond MaxMarks are dropped; an existing entry at the column is replaced, keeping
    // one entry per column in order.
    std::copy_n(codepoints, std::min(count, TerminalMarks::MaxMarks), entry.marks.begin());
    const auto found = std::lower_bound(marks.begin(), marks.end(), column, before);
    if (found != marks.end() && found->column == column)
        *found = entry;
    else
        marks.insert(found, entry);
}

void TerminalLine::clearMarks(int from, int to)
{
    if (marks.empty())
        return;
    const auto first = std::lower_bound(marks.begin(), marks.end(), from, before);
    // Removes entries from `from` up to but not including `to`: from 2 to 5 clears columns 2, 3
    // and 4.
    const auto last = std::lower_bound(first, marks.end(), to, before);
    marks.erase(first, last);
}

void TerminalLine::appendText(QString &text, int from, int to) const
{
    // The range is inclusive and clamped to the line; an empty cell reads as a space and a wide
    // character's second half is skipped.
    to = std::min(to, size() - 1);
    for (int column = std::max(0, from); column <= to; ++column) {
        const TerminalCell &cell = cells[static_cast<size_t>(column)];
        if (cell.has(TerminalCell::Continuation))
            continue;
        const char32_t c = cell.codepoint();
        if (c == 0) {
            text += u' ';
            continue;
        }
        text += QChar::fromUcs4(c);
        if (marks.empty())
            continue;
        if (const TerminalMarks *entry = marksAt(column)) {
            for (char32_t mark : entry->marks) {
                if (mark != 0)
                    text += QChar::fromUcs4(mark);
            }
        }
    }
}

int TerminalLine::textLength() const
{
    int length = size();
    while (length > 0) {
        const TerminalCell &cell = cells[static_cast<size_t>(length - 1)];
        // A wide character's continuation half stops the trim, so it counts as text.
        if (cell.codepoint() != 0 || cell.has(TerminalCell::Continuation))
            break;
        --length;
    }
    return length;
}

int TerminalLine::usedLength() const
{
    int length = size();
    while (length > 0) {
        const TerminalCell &cell = cells[static_cast<size_t>(length - 1)];
        // Unlike textLength(), blanks with a non-default background or reverse video count as
        // used.
        if (cell.codepoint() != 0 || cell.background != TerminalCell::DefaultColor ||
            cell.has(TerminalCell::Reverse) || cell.has(TerminalCell::Continuation))
            break;
        --length;
    }
    return length;
}
