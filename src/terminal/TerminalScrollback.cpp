#include "terminal/TerminalScrollback.h"

#include "terminal/TerminalReflow.h"

#include <algorithm>

TerminalScrollback::TerminalScrollback(int capacity) : m_capacity(std::max(1, capacity))
{
}

void TerminalScrollback::push(const TerminalLine &cells, int count)
{
    // A slot freed by popNewest() is reused before the ring grows (m_first stays 0 until it is full).
    if (m_size < static_cast<int>(m_lines.size())) {
        m_lines[static_cast<size_t>(physicalIndex(m_size))].assign(cells, count);
        ++m_size;
    } else if (m_size < m_capacity) {
        m_lines.emplace_back(cells, count);
        ++m_size;
    } else {
        // The oldest line makes room, in its own block where it fits.
        m_lines[static_cast<size_t>(m_first)].assign(cells, count);
        m_first = (m_first + 1) % m_capacity;
    }
}

void TerminalScrollback::clear()
{
    std::vector<TerminalPackedLine>().swap(m_lines);
    m_first = 0;
    m_size = 0;
}

TerminalLine TerminalScrollback::popNewest()
{
    if (m_size == 0)
        return {};
    --m_size;
    TerminalPackedLine &slot = m_lines[static_cast<size_t>(physicalIndex(m_size))];
    TerminalLine line = slot.line();
    slot = TerminalPackedLine();
    return line;
}

TerminalLine TerminalScrollback::line(int index) const
{
    return m_lines[static_cast<size_t>(physicalIndex(index))].line();
}

void TerminalScrollback::reflow(int width)
{
    std::vector<TerminalPackedLine> lines;
    lines.reserve(static_cast<size_t>(m_size));
    for (int i = 0; i < m_size;) {
        TerminalPackedLine &packed = m_lines[static_cast<size_t>(physicalIndex(i))];
        if (!packed.wrapped() && packed.length() <= width) {
            lines.push_back(std::move(packed)); // most lines: kept without unpacking
            ++i;
            continue;
        }
        std::vector<TerminalLine> group;
        for (bool more = true; more && i < m_size; ++i) {
            group.push_back(m_lines[static_cast<size_t>(physicalIndex(i))].line());
            more = group.back().wrapped;
        }
        QPoint noCursor(0, -1);
        for (const TerminalLine &line : TerminalReflow::rewrap(std::move(group), width, noCursor))
            lines.emplace_back(line, line.usedLength());
    }
    // Narrowing may make more lines than the ring holds: the oldest go.
    const size_t excess = lines.size() > static_cast<size_t>(m_capacity) ? lines.size() - m_capacity : 0;
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(excess));
    m_lines = std::move(lines);
    m_first = 0;
    m_size = static_cast<int>(m_lines.size());
}
