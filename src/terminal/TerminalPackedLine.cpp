/*
 * Packs a TerminalLine into one byte block and unpacks it again. assign first gathers the cells
 * into runs that index a small table of distinct styles and decides between one-byte and four-byte
 * characters. It then sizes the block through layout and copies each part in at the offsets layout
 * gives. line reads the same offsets back through the header and rebuilds the cells, restoring
 * Wide from the continuation mark. Both directions depend on layout deriving identical offsets
 * from the header alone, so the header is the only record of how large each part is.
 */
#include "terminal/TerminalPackedLine.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Wide and Continuation follow from the characters; the styles keep the rest.
constexpr uint32_t StyleFlags = TerminalCell::Bold | TerminalCell::Italic | TerminalCell::UnderlineMask |
                                TerminalCell::Reverse | TerminalCell::Strike | TerminalCell::Dim |
                                TerminalCell::Hidden;
// A new style is looked for among this many of the line's latest ones (a line in a new colour
// for every character keeps a style per run rather than searching them all).
constexpr size_t StyleSearch = 16;
// A block is kept for a new line that needs at most this much more than half of it.
constexpr size_t ReuseSlack = 64;

} // namespace

void TerminalPackedLine::assign(const TerminalLine &line, int count)
{
    // Count is held to [0, line.size()]. An empty line that did not wrap drops its block, and
    // length() and wrapped() then read 0 and false. An empty wrapped line still keeps a header so
    // that its wrap is remembered.
    count = std::clamp(count, 0, line.size());
    if (count == 0 && !line.wrapped) {
        m_data.reset();
        return;
    }
    const TerminalCell *cells = line.cells.data();

    // The runs and styles are gathered first, so that the block takes one allocation of its size;
    // whether any character needs four bytes is seen on the way.
    thread_local std::vector<Style> styles;
    thread_local std::vector<Run> runs;
    styles.clear();
    runs.clear();
    uint32_t beyondLatin1 = 0;
    Style current{};
    for (int i = 0; i < count; ++i) {
        const TerminalCell &cell = cells[i];
        // Any Continuation flag or any code point above U+00FF sets a bit here. For example, é
        // (U+00E9) keeps one-byte characters, while € (U+20AC) or any wide character switches the
        // whole line to four bytes, because only that form can hold ContinuationMark.
        beyondLatin1 |= cell.glyph & (TerminalCell::Continuation | (TerminalCell::CodepointMask & ~0xFFu));
        // Wide and Continuation are masked out, so the two halves of a wide character in one
        // colour share a style.
        const Style style{cell.glyph & StyleFlags, cell.foreground, cell.background};
        const auto same = [&](const Style &other) {
            return other.flags == style.flags && other.foreground == style.foreground &&
                   other.background == style.background;
        };
        // Cell 0 always opens a run, because current is only a default value at that point. Later
        // cells extend the open run while their style is unchanged.
        if (i > 0 && same(current))
            continue;
        current = style;
        // Only the last StyleSearch styles are compared, so an equal style further back gets a
        // second entry. For example, red "ab", blue "c", red "d" give styles [red, blue] and runs
        // (0,0), (2,1), (3,0).
        const auto searched =
            styles.end() - static_cast<std::ptrdiff_t>(std::min(styles.size(), StyleSearch));
        auto found = std::find_if(searched, styles.end(), same);
        if (found == styles.end())
            found = styles.insert(styles.end(), style);
        runs.push_back({static_cast<uint16_t>(i), static_cast<uint16_t>(found - styles.begin())});
    }
    const bool wide = beyondLatin1 != 0;
    // Counted with the same column < count test as the copy at the end, so the block holds exactly
    // the marks that fall inside the kept columns.
    int markCount = 0;
    for (const TerminalMarks &marks : line.marks)
        markCount += marks.column < count ? 1 : 0;

    Header header{0,
                  static_cast<uint16_t>(count),
                  static_cast<uint16_t>(styles.size()),
                  static_cast<uint16_t>(runs.size()),
                  static_cast<uint16_t>(markCount),
                  wide,
                  line.wrapped};
    const Layout at = layout(header);
    // The old block is kept when it holds the new size and is at most twice that plus ReuseSlack.
    // For a 100-byte line, a 250-byte block stays (250 ≤ 264) and a 300-byte one is replaced. The
    // header keeps the block's real capacity either way.
    const size_t capacity = m_data ? this->header().capacity : 0;
    if (capacity >= at.size && capacity <= 2 * at.size + ReuseSlack) {
        header.capacity = static_cast<uint32_t>(capacity);
    } else {
        // Left uninitialised, since the header and every part are copied in below.
        m_data = std::make_unique_for_overwrite<std::byte[]>(at.size);
        header.capacity = static_cast<uint32_t>(at.size);
    }
    std::byte *const block = m_data.get();
    std::memcpy(block, &header, sizeof header);
    std::memcpy(block + at.styles, styles.data(), styles.size() * sizeof(Style));
    std::memcpy(block + at.runs, runs.data(), runs.size() * sizeof(Run));
    if (wide) {
        auto *characters = reinterpret_cast<char32_t *>(block + at.characters);
        // Continuation cells become ContinuationMark so that line() can restore both Wide and
        // Continuation; other cells store their code point.
        for (int i = 0; i < count; ++i)
            characters[i] =
                cells[i].has(TerminalCell::Continuation) ? ContinuationMark : cells[i].codepoint();
    } else {
        auto *characters = reinterpret_cast<uint8_t *>(block + at.characters);
        // Every code point is below U+0100 on this path, so the narrowing keeps it whole.
        for (int i = 0; i < count; ++i)
            characters[i] = static_cast<uint8_t>(cells[i].codepoint());
    }
    auto *marks = reinterpret_cast<TerminalMarks *>(block + at.marks);
    for (const TerminalMarks &cellMarks : line.marks) {
        if (cellMarks.column < count)
            *marks++ = cellMarks;
    }
}

TerminalPackedLine::Layout TerminalPackedLine::layout(const Header &header)
{
    const auto aligned = [](size_t offset, size_t alignment) {
        // Rounds up to a power-of-two alignment: aligned(13, 4) is 16, and aligned(16, 4) stays
        // 16.
        return (offset + alignment - 1) & ~(alignment - 1);
    };
    Layout at{};
    // The parts follow one another as styles, runs, characters, marks. assign and line both
    // compute them from the same header, so they agree on every offset.
    at.styles = aligned(sizeof(Header), alignof(Style));
    at.runs = aligned(at.styles + header.styles * sizeof(Style), alignof(Run));
    at.characters = aligned(at.runs + header.runs * sizeof(Run), alignof(char32_t));
    // Characters take one byte each, or four when the header says wide.
    at.marks =
        aligned(at.characters + header.length * (header.wide ? sizeof(char32_t) : 1), alignof(TerminalMarks));
    at.size = at.marks + header.marks * sizeof(TerminalMarks);
    return at;
}

TerminalLine TerminalPackedLine::line() const
{
    TerminalLine line;
    // No block means an empty line that did not wrap.
    if (!m_data)
        return line;
    const Header &head = header();
    const Layout at = layout(head);
    line.wrapped = head.wrapped;
    const TerminalMarks *marks = part<TerminalMarks>(at.marks);
    line.marks.assign(marks, marks + head.marks);
    const int count = head.length;
    line.cells.resize(static_cast<size_t>(count));
    TerminalCell *cells = line.cells.data();
    const Style *styles = part<Style>(at.styles);
    const Run *runs = part<Run>(at.runs);
    // Each run covers the cells from its start up to the next run's start, and the last run
    // reaches the length. Each cell's glyph is first set to the style flags alone, and the
    // characters are OR-ed in below.
    for (int run = 0; run < head.runs; ++run) {
        const Style &style = styles[runs[run].style];
        const int end = run + 1 < head.runs ? runs[run + 1].start : count;
        for (int i = runs[run].start; i < end; ++i)
            cells[i] = {style.flags, style.foreground, style.background};
    }
    if (!head.wide) {
        const uint8_t *characters = part<uint8_t>(at.characters);
        for (int i = 0; i < count; ++i)
            cells[i].glyph |= characters[i];
        return line;
    }
    const char32_t *characters = part<char32_t>(at.characters);
    for (int i = 0; i < count; ++i) {
        // The mark stands for the second half of a wide character: this cell gets Continuation and
        // the cell before it gets Wide, because the styles do not keep either flag.
        if (characters[i] == ContinuationMark) {
            cells[i].glyph |= TerminalCell::Continuation;
            cells[i - 1].glyph |= TerminalCell::Wide;
        } else {
            cells[i].glyph |= characters[i];
        }
    }
    return line;
}
