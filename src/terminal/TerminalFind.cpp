/*
 * Finds every case-insensitive occurrence of the query in the emulator's lines and keeps one of
 * them current. search() rebuilds the whole list in line order, joining lines the program wrapped
 * into one text whose UTF-16 units each remember their cell. setQuery() and refresh() call it and
 * then choose the current match, which step() moves round the ends.
 */
#include "terminal/TerminalFind.h"

#include "terminal/TerminalEmulator.h"

#include <algorithm>
#include <climits>

void TerminalFind::close()
{
    m_open = false;
    m_query.clear();
    m_matches.clear();
    m_current = -1;
}

void TerminalFind::setQuery(const TerminalEmulator &emulator, const QString &query)
{
    m_query = query;
    search(emulator);
    m_current = static_cast<int>(m_matches.size()) - 1;
}

void TerminalFind::refresh(const TerminalEmulator &emulator)
{
    // Without a current match the lookup starts past every line, so refresh() lands on the newest
    // match.
    const TerminalPosition near =
        m_current >= 0 ? m_matches[static_cast<size_t>(m_current)].first : TerminalPosition{INT_MAX, 0};
    search(emulator);
    const auto found =
        std::lower_bound(m_matches.begin(), m_matches.end(), near,
                         [](const Match &match, TerminalPosition at) { return match.first < at; });
    // lower_bound gives the first match starting at or after the old current one; past the end it
    // is clamped to the last.
    m_current = m_matches.empty()
                    ? -1
                    : static_cast<int>(std::min(found - m_matches.begin(),
                                                static_cast<std::ptrdiff_t>(m_matches.size()) - 1));
}

void TerminalFind::step(int direction)
{
    if (m_matches.empty())
        return;
    const int count = static_cast<int>(m_matches.size());
    // Adding count keeps the sum non-negative: with 5 matches, current 0 and direction -1 gives (0
    // - 1 + 5) % 5 = 4, the newest.
    m_current = (m_current + direction + count) % count;
}

void TerminalFind::search(const TerminalEmulator &emulator)
{
    m_matches.clear();
    if (m_query.isEmpty())
        return;
    // Each wrapped line is joined into one text, every UTF-16 unit remembering its cell.
    struct Unit {
        TerminalPosition cell;
        bool wide;
    };
    QString text;
    std::vector<Unit> cells;
    const int lineCount = emulator.lineCount();
    for (int start = 0; start < lineCount;) {
        text.clear();
        cells.clear();
        int line = start;
        for (bool more = true; more && line < lineCount; ++line) {
            const TerminalLine row = emulator.line(line);
            more = row.wrapped;
            // A line that wraps on keeps its trailing blanks, since the text runs on into the next
            // line; the group's last line is cut at its text.
            const int length = more ? row.size() : row.textLength();
            for (int column = 0; column < length; ++column) {
                const TerminalCell &cell = row.cells[static_cast<size_t>(column)];
                if (cell.has(TerminalCell::Continuation))
                    continue;
                const qsizetype before = text.size();
                // One cell may add several units (a surrogate pair, combining marks), all mapped
                // to that cell.
                row.appendText(text, column, column);
                cells.insert(cells.end(), static_cast<size_t>(text.size() - before),
                             {{line, column}, cell.has(TerminalCell::Wide)});
            }
        }
        start = line;
        for (qsizetype at = text.indexOf(m_query, 0, Qt::CaseInsensitive); at >= 0;
             at = text.indexOf(m_query, at + m_query.size(), Qt::CaseInsensitive)) {
            const Unit &end = cells[static_cast<size_t>(at + m_query.size() - 1)];
            m_matches.push_back(
                {cells[static_cast<size_t>(at)].cell, {end.cell.line, end.cell.column + (end.wide ? 1 : 0)}});
        }
    }
}
