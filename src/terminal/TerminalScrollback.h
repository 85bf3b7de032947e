#pragma once

#include "TerminalCell.h"
#include "TerminalPackedLine.h"

#include <vector>

// Lines that scrolled off the top of the main screen, oldest first, in a ring of fixed capacity.
// Lines may be shorter than the screen is wide (trailing empty cells are not stored).
class TerminalScrollback {
public:
    explicit TerminalScrollback(int capacity);

    int capacity() const { return m_capacity; }
    int size() const { return m_size; }

    // Adds a newest line; the oldest one goes when the ring is full.
    void push(const TerminalCell *cells, int count);
    // Removes and returns the newest line (the one that returns to the screen when it grows).
    std::vector<TerminalCell> popNewest();
    // Line `index` counted from the oldest (0) to the newest (size() - 1).
    std::vector<TerminalCell> line(int index) const;

private:
    int physicalIndex(int index) const { return (m_first + index) % m_capacity; }

    int m_capacity;
    int m_first = 0;
    int m_size = 0;
    std::vector<TerminalPackedLine> m_lines;
};
