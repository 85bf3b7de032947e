#pragma once

#include "TerminalLine.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// A scrollback line in as little memory as its content allows: the characters one byte each when
// they are all below U+0100 (four otherwise), and the look as runs of equal style rather than per
// cell. A line of 200 plain columns takes about 220 bytes instead of 2,400. Combining marks are
// kept as they are (most lines have none).
class TerminalPackedLine {
public:
    TerminalPackedLine() = default;
    // The first `count` cells of `line`.
    TerminalPackedLine(const TerminalLine &line, int count);

    int length() const { return static_cast<int>(m_narrow.empty() ? m_wide.size() : m_narrow.size()); }
    bool wrapped() const { return m_wrapped; }
    TerminalLine line() const;

private:
    struct StyleRun {
        uint32_t foreground;
        uint32_t background;
        uint16_t start;
        uint16_t flags; // TerminalCell's style flags shifted down by 21
    };
    // Marks the second half of a wide character among the four-byte characters.
    static constexpr char32_t ContinuationMark = TerminalCell::CodepointMask;

    std::vector<uint8_t> m_narrow;
    std::vector<char32_t> m_wide;
    std::vector<StyleRun> m_runs;
    std::vector<TerminalMarks> m_marks;
    bool m_wrapped = false;
};
