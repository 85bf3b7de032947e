#include "TerminalPackedLine.h"

namespace {

// Wide and Continuation follow from the characters; the runs keep the rest.
constexpr uint32_t StyleFlags = TerminalCell::Bold | TerminalCell::Italic | TerminalCell::UnderlineMask |
                                TerminalCell::Reverse | TerminalCell::Strike | TerminalCell::Dim |
                                TerminalCell::Hidden;
constexpr int StyleShift = 21;

} // namespace

TerminalPackedLine::TerminalPackedLine(const TerminalLine &line, int count) : m_wrapped(line.wrapped)
{
    const TerminalCell *cells = line.cells.data();
    bool narrow = true;
    for (int i = 0; i < count && narrow; ++i)
        narrow = cells[i].codepoint() < 0x100 && !cells[i].has(TerminalCell::Continuation);
    if (narrow) {
        m_narrow.resize(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            m_narrow[static_cast<size_t>(i)] = static_cast<uint8_t>(cells[i].codepoint());
    } else {
        m_wide.resize(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            m_wide[static_cast<size_t>(i)] =
                cells[i].has(TerminalCell::Continuation) ? ContinuationMark : cells[i].codepoint();
    }
    // Counted first, so that the runs take one allocation of their exact size.
    const auto sameLook = [&](int i) {
        return ((cells[i].glyph ^ cells[i - 1].glyph) & StyleFlags) == 0 &&
               cells[i].foreground == cells[i - 1].foreground && cells[i].background == cells[i - 1].background;
    };
    int runs = count > 0 ? 1 : 0;
    for (int i = 1; i < count; ++i)
        runs += sameLook(i) ? 0 : 1;
    m_runs.reserve(static_cast<size_t>(runs));
    for (int i = 0; i < count; ++i) {
        if (i > 0 && sameLook(i))
            continue;
        m_runs.push_back({cells[i].foreground, cells[i].background, static_cast<uint16_t>(i),
                          static_cast<uint16_t>((cells[i].glyph & StyleFlags) >> StyleShift)});
    }
    for (const TerminalMarks &marks : line.marks) {
        if (marks.column < count)
            m_marks.push_back(marks);
    }
}

TerminalLine TerminalPackedLine::line() const
{
    const int count = length();
    TerminalLine line;
    line.wrapped = m_wrapped;
    line.marks = m_marks;
    line.cells.resize(static_cast<size_t>(count));
    std::vector<TerminalCell> &cells = line.cells;
    size_t run = 0;
    for (int i = 0; i < count; ++i) {
        while (run + 1 < m_runs.size() && m_runs[run + 1].start <= i)
            ++run;
        TerminalCell &cell = cells[static_cast<size_t>(i)];
        const StyleRun &style = m_runs[run];
        cell.foreground = style.foreground;
        cell.background = style.background;
        cell.glyph = uint32_t(style.flags) << StyleShift;
        if (!m_narrow.empty()) {
            cell.glyph |= m_narrow[static_cast<size_t>(i)];
            continue;
        }
        const char32_t c = m_wide[static_cast<size_t>(i)];
        if (c == ContinuationMark) {
            cell.glyph |= TerminalCell::Continuation;
            cells[static_cast<size_t>(i - 1)].glyph |= TerminalCell::Wide;
        } else {
            cell.glyph |= c;
        }
    }
    return line;
}
