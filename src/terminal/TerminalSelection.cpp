/*
 * Keeps a selection over the emulator's lines as an anchor and an extent, from which update()
 * derives the inclusive range m_first to m_last by mode (characters, words, or whole wrapped
 * lines) and stores the selected text in m_text. start() and extend() set the ends and recompute,
 * and shift() moves every position when lines move up. dropIfChanged() compares the current text
 * with m_text when damaged rows touch the selection and ends it if they differ. text() joins the
 * lines, running wrapped ones together.
 */
#include "terminal/TerminalSelection.h"

#include "terminal/TerminalEmulator.h"

#include <algorithm>
#include <string_view>

namespace {

bool isWordCharacter(const TerminalCell &cell)
{
    // The second half of a wide character belongs to the word, so a wide character never splits
    // one.
    if (cell.has(TerminalCell::Continuation))
        return true;
    const char32_t c = cell.codepoint();
    // Empty cells (codepoint 0), spaces and tabs end a word, as do the delimiters below.
    if (c == 0 || c == U' ' || c == U'\t')
        return false;
    static constexpr std::u32string_view delimiters = U"'\"()[]{}<>|,;`";
    return delimiters.find(c) == std::u32string_view::npos;
}

// Moves a start position off the second half of a wide character.
int startColumn(const std::vector<TerminalCell> &cells, int column)
{
    // Clamped into the row first; an empty row gives 0. E.g. a wide character in columns 4 and 5
    // and a start at 5 give 4.
    column = std::clamp(column, 0, std::max(0, static_cast<int>(cells.size()) - 1));
    if (column > 0 && column < static_cast<int>(cells.size()) &&
        cells[static_cast<size_t>(column)].has(TerminalCell::Continuation))
        --column;
    return column;
}

// Moves an end position onto the second half of a wide character.
int endColumn(const std::vector<TerminalCell> &cells, int column)
{
    column = std::clamp(column, 0, std::max(0, static_cast<int>(cells.size()) - 1));
    // E.g. the wide character in columns 4 and 5 with an end at 4 gives 5, so both halves are
    // selected.
    if (column + 1 < static_cast<int>(cells.size()) &&
        cells[static_cast<size_t>(column)].has(TerminalCell::Wide))
        ++column;
    return column;
}

} // namespace

void TerminalSelection::start(const TerminalEmulator &emulator, TerminalPosition at, Mode mode)
{
    m_active = true;
    m_mode = mode;
    m_anchor = at;
    m_extent = at;
    update(emulator);
}

void TerminalSelection::extend(const TerminalEmulator &emulator, TerminalPosition to)
{
    if (!m_active)
        return;
    m_extent = to;
    update(emulator);
}

void TerminalSelection::clear()
{
    m_active = false;
}

void TerminalSelection::shift(int lines)
{
    if (!m_active)
        return;
    for (TerminalPosition *position : {&m_anchor, &m_extent, &m_first, &m_last})
        position->line -= lines;
    if (m_last.line < 0)
        m_active = false;
    m_first.line = std::max(0, m_first.line);
}

void TerminalSelection::dropIfChanged(const TerminalEmulator &emulator, int firstRow, int lastRow)
{
    const int top = emulator.scrollbackSize();
    if (m_active && firstRow >= 0 && top + firstRow <= m_last.line && top + lastRow >= m_first.line &&
        text(emulator) != m_text)
        m_active = false;
}

bool TerminalSelection::contains(int line, int column) const
{
    if (!m_active)
        return false;
    const TerminalPosition position{line, column};
    // Both ends are inclusive.
    return m_first <= position && position <= m_last;
}

QString TerminalSelection::text(const TerminalEmulator &emulator) const
{
    if (!m_active)
        return {};
    QString result;
    bool continued = false;
    for (int line = m_first.line; line <= m_last.line; ++line) {
        const TerminalLine cells = emulator.line(line);
        const int from = line == m_first.line ? m_first.column : 0;
        // Middle lines are taken whole, the first from its start column and the last up to its end
        // column.
        const int to = line == m_last.line ? m_last.column : cells.size() - 1;
        QString row;
        cells.appendText(row, from, to);
        // A line the program's text wrapped from runs on without a break.
        if (line > m_first.line && !continued)
            result += u'\n';
        continued = cells.wrapped;
        // Trailing spaces are trimmed only where a line ends; a wrapped line keeps them, since its
        // text runs on into the next.
        if (!continued) {
            while (row.endsWith(u' '))
                row.chop(1);
        }
        result += row;
    }
    return result;
}

void TerminalSelection::update(const TerminalEmulator &emulator)
{
    TerminalPosition first = std::min(m_anchor, m_extent);
    TerminalPosition last = std::max(m_anchor, m_extent);
    // Both rows are fetched once; with a single line the same cells serve both ends.
    const std::vector<TerminalCell> firstCells = emulator.line(first.line).cells;
    const std::vector<TerminalCell> lastCells =
        first.line == last.line ? firstCells : emulator.line(last.line).cells;

    switch (m_mode) {
    case Mode::Characters:
        break;
    case Mode::Words: {
        first.column = startColumn(firstCells, first.column);
        last.column = endColumn(lastCells, last.column);
        // Widening starts only from a word character, so a click on a space or delimiter selects
        // just that cell.
        if (first.column < static_cast<int>(firstCells.size()) &&
            isWordCharacter(firstCells[static_cast<size_t>(first.column)])) {
            while (first.column > 0 && isWordCharacter(firstCells[static_cast<size_t>(first.column - 1)]))
                --first.column;
        }
        if (last.column < static_cast<int>(lastCells.size()) &&
            isWordCharacter(lastCells[static_cast<size_t>(last.column)])) {
            while (last.column + 1 < static_cast<int>(lastCells.size()) &&
                   isWordCharacter(lastCells[static_cast<size_t>(last.column + 1)]))
                ++last.column;
        }
        break;
    }
    // Runs up while the line before is wrapped and down while the current one is, then spans the
    // full screen width.
    case Mode::Lines:
        // Whole lines of the program, with every row its text wrapped over.
        while (first.line > 0 && emulator.line(first.line - 1).wrapped)
            --first.line;
        while (last.line + 1 < emulator.lineCount() && emulator.line(last.line).wrapped)
            ++last.line;
        m_first = {first.line, 0};
        m_last = {last.line, std::max(0, emulator.size().width() - 1)};
        m_text = text(emulator);
        return;
    }
    // Characters and Words end here with both ends on whole wide characters, and the text kept to
    // notice later changes.
    m_first = {first.line, startColumn(firstCells, first.column)};
    m_last = {last.line, endColumn(lastCells, last.column)};
    m_text = text(emulator);
}
