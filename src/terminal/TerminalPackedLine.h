#pragma once

#include "terminal/TerminalLine.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// A scrollback line in as little memory as its content allows, in one allocation: the characters
// one byte each when they are all below U+0100 (four otherwise), the look as runs of equal style
// that point into the line's few distinct styles, and the combining marks of the few cells that
// have any. A line of 200 plain columns takes about 230 bytes instead of 2,400; 10,000 lines of
// coloured listings take less than a tenth of what the window takes without them.
class TerminalPackedLine {
public:
    TerminalPackedLine() = default;
    // The first `count` cells of `line`.
    TerminalPackedLine(const TerminalLine &line, int count) { assign(line, count); }
    // Holds the first `count` cells of `line` instead, in the block it has when that is large
    // enough and not much larger: a full scrollback replaces its oldest line for every new one,
    // and a new block each time cost an allocation and a free per line of output.
    void assign(const TerminalLine &line, int count);

    int length() const { return m_data ? header().length : 0; }
    bool wrapped() const { return m_data && header().wrapped; }
    TerminalLine line() const;

private:
    struct Header {
        uint32_t capacity; // bytes of the block
        uint16_t length;
        uint16_t styles;
        uint16_t runs;
        uint16_t marks;
        bool wide;
        bool wrapped;
    };
    struct Style {
        uint32_t flags; // TerminalCell's style flags
        uint32_t foreground;
        uint32_t background;
    };
    struct Run {
        uint16_t start;
        uint16_t style;
    };
    // Marks the second half of a wide character among the four-byte characters.
    static constexpr char32_t ContinuationMark = TerminalCell::CodepointMask;

    // Where each part of the block starts: the header, the styles, the runs, the characters, the
    // marks (each part aligned for its type).
    struct Layout {
        size_t styles;
        size_t runs;
        size_t characters;
        size_t marks;
        size_t size;
    };
    static Layout layout(const Header &header);
    const Header &header() const { return *reinterpret_cast<const Header *>(m_data.get()); }
    template <typename T> const T *part(size_t offset) const
    {
        return reinterpret_cast<const T *>(m_data.get() + offset);
    }

    std::unique_ptr<std::byte[]> m_data; // none for an empty line that did not wrap
};
