#include "TerminalScrollback.h"

#include <algorithm>

TerminalScrollback::TerminalScrollback(int capacity)
    : m_capacity(std::max(1, capacity))
{
}

void TerminalScrollback::push(std::vector<TerminalCell> line)
{
    auto end = line.end();
    while (end != line.begin() && (end - 1)->isBlank() && !(end - 1)->has(TerminalCell::Continuation))
        --end;
    line.erase(end, line.end());
    line.shrink_to_fit();

    // A slot freed by popNewest() is reused before the ring grows (m_first stays 0 until it is full).
    if (m_size < static_cast<int>(m_lines.size())) {
        m_lines[physicalIndex(m_size)] = std::move(line);
        ++m_size;
        return;
    }
    if (m_size < m_capacity) {
        m_lines.push_back(std::move(line));
        ++m_size;
        return;
    }
    // Full: the oldest line makes room for the new one.
    m_lines[m_first] = std::move(line);
    m_first = (m_first + 1) % m_capacity;
}

std::vector<TerminalCell> TerminalScrollback::popNewest()
{
    if (m_size == 0)
        return {};
    --m_size;
    return std::move(m_lines[physicalIndex(m_size)]);
}

const std::vector<TerminalCell> &TerminalScrollback::line(int index) const
{
    return m_lines[physicalIndex(index)];
}

void TerminalScrollback::clear()
{
    m_lines.clear();
    m_first = 0;
    m_size = 0;
}
