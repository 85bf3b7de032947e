#include "TerminalScrollback.h"

#include <algorithm>

TerminalScrollback::TerminalScrollback(int capacity) : m_capacity(std::max(1, capacity))
{
}

void TerminalScrollback::push(const TerminalCell *cells, int count)
{
    TerminalPackedLine line(cells, count);
    // A slot freed by popNewest() is reused before the ring grows (m_first stays 0 until it is full).
    if (m_size < static_cast<int>(m_lines.size())) {
        m_lines[static_cast<size_t>(physicalIndex(m_size))] = std::move(line);
        ++m_size;
    } else if (m_size < m_capacity) {
        m_lines.push_back(std::move(line));
        ++m_size;
    } else {
        m_lines[static_cast<size_t>(m_first)] = std::move(line);
        m_first = (m_first + 1) % m_capacity;
    }
}

std::vector<TerminalCell> TerminalScrollback::popNewest()
{
    if (m_size == 0)
        return {};
    --m_size;
    TerminalPackedLine &slot = m_lines[static_cast<size_t>(physicalIndex(m_size))];
    std::vector<TerminalCell> cells = slot.cells();
    slot = TerminalPackedLine();
    return cells;
}

std::vector<TerminalCell> TerminalScrollback::line(int index) const
{
    return m_lines[static_cast<size_t>(physicalIndex(index))].cells();
}
