#pragma once

#include "terminal/TerminalLine.h"
#include "terminal/TerminalPackedLine.h"

#include <vector>

// Lines that scrolled off the top of the main screen, oldest first, in a ring of fixed capacity.
// Lines may be shorter than the screen is wide (trailing empty cells are not stored).
class TerminalScrollback {
public:
    explicit TerminalScrollback(int capacity);

    int capacity() const { return m_capacity; }
    int size() const { return m_size; }

    // Adds the first `count` cells of `line` as the newest line; the oldest one goes when the ring
    // is full.
    void push(const TerminalLine &line, int count);
    // Forgets every line (and the memory they took).
    void clear();
    // Removes and returns the newest line (the one that returns to the screen when it grows).
    TerminalLine popNewest();
    bool newestWrapped() const
    {
        return m_size > 0 && m_lines[static_cast<size_t>(physicalIndex(m_size - 1))].wrapped();
    }
    // Line `index` counted from the oldest (0) to the newest (size() - 1).
    TerminalLine line(int index) const;
    // Rewraps every line for a new screen width; lines that fit are kept as they are.
    void reflow(int width);

private:
    int physicalIndex(int index) const { return (m_first + index) % m_capacity; }

    int m_capacity;
    int m_first = 0;
    int m_size = 0;
    std::vector<TerminalPackedLine> m_lines;
};
