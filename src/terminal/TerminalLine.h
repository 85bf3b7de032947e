#pragma once

#include "terminal/TerminalCell.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

// The combining marks of one cell (an accent on "e", Hebrew points), up to MaxMarks of them; the
// unused slots are 0.
struct TerminalMarks {
    static constexpr int MaxMarks = 4;
    uint16_t column = 0;
    std::array<char32_t, MaxMarks> marks{};
    bool operator==(const TerminalMarks &) const = default;
};

// One line of the terminal: its cells, the combining marks of the few cells that have any (sorted
// by column, so that most lines carry no more than an empty vector), and whether the program's text
// ran past the right edge into the next line (so a resize can rewrap it).
struct TerminalLine {
    std::vector<TerminalCell> cells;
    std::vector<TerminalMarks> marks;
    bool wrapped = false;

    int size() const { return static_cast<int>(cells.size()); }
    // The marks of the cell at `column`, or nullptr.
    const TerminalMarks *marksAt(int column) const;
    void setMarks(int column, const char32_t *marks, int count);
    // Forgets the marks of the columns [from, to).
    void clearMarks(int from, int to);
    // The text of the columns [from, to]: empty cells as spaces, wide characters once, with marks.
    void appendText(QString &text, int from, int to) const;
    // Columns up to the last one that holds a character (trailing empty cells are not counted).
    int textLength() const;
    // Columns up to the last one that shows anything: a character or a colour behind it.
    int usedLength() const;
    bool operator==(const TerminalLine &) const = default;
};
