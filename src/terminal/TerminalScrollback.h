#pragma once

#include "TerminalCell.h"

#include <vector>

// Lines that scrolled off the top of the main screen, oldest first, in a ring of fixed capacity.
// Trailing blank cells are not stored; a line reads back padded with empty cells.
class TerminalScrollback {
public:
    explicit TerminalScrollback(int capacity);

    int capacity() const { return m_capacity; }
    int size() const { return m_size; }

    void push(std::vector<TerminalCell> line);
    // Removes and returns the newest line (the one that returns to the screen when it grows).
    std::vector<TerminalCell> popNewest();
    // Line `index` counted from the oldest (0) to the newest (size() - 1).
    const std::vector<TerminalCell> &line(int index) const;
    void clear();

private:
    int physicalIndex(int index) const { return (m_first + index) % m_capacity; }

    int m_capacity;
    int m_first = 0;
    int m_size = 0;
    std::vector<std::vector<TerminalCell>> m_lines;
};
