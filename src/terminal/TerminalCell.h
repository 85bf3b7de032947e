#pragma once

#include <cstdint>

// One character cell in 12 bytes, the form in which screen rows are drawn and scrollback is kept
// (libvterm's own cell is 40 bytes, too much for 10,000 lines of 200 columns).
struct TerminalCell {
    // Combining marks are kept beside the row (TerminalLine::marks), not in the cell.
    enum Flag : uint32_t {
        Hidden = 1u << 24,
        Bold = 1u << 25,
        Italic = 1u << 26,
        Reverse = 1u << 27,
        Strike = 1u << 28,
        Dim = 1u << 29,
        // The first half of a character two cells wide; the next cell is its continuation.
        Wide = 1u << 30,
        // The second half of a wide character: it has no character of its own.
        Continuation = 1u << 31,
    };
    // The underline's style, one of these values in three bits (not flags of their own).
    enum Underline : uint32_t {
        NoUnderline = 0,
        SingleUnderline = 1u << 21,
        DoubleUnderline = 2u << 21,
        CurlyUnderline = 3u << 21,
        DottedUnderline = 4u << 21,
        DashedUnderline = 5u << 21,
    };
    static constexpr uint32_t UnderlineMask = 7u << 21;
    static constexpr uint32_t CodepointMask = 0x1FFFFF;
    static constexpr uint32_t FlagMask = 0xFFE00000;

    // A colour: the theme's default, an index into the 16-colour palette, or 24-bit RGB (the other
    // 240 colours of the 256-colour palette are kept as their RGB values).
    enum ColorKind : uint32_t { DefaultColor = 0, PaletteColor = 1u << 24, RgbColor = 2u << 24 };
    static constexpr uint32_t ColorKindMask = 0xFF000000;
    static constexpr uint32_t ColorValueMask = 0x00FFFFFF;

    // Codepoint (0 for an empty cell) in the low 21 bits, flags above.
    uint32_t glyph = 0;
    uint32_t foreground = DefaultColor;
    uint32_t background = DefaultColor;

    char32_t codepoint() const { return glyph & CodepointMask; }
    bool has(Flag flag) const { return (glyph & flag) != 0; }
    uint32_t flags() const { return glyph & FlagMask; }
    Underline underline() const { return static_cast<Underline>(glyph & UnderlineMask); }
    // Same look apart from the character itself: such neighbours are drawn as one run.
    bool sameStyle(const TerminalCell &other) const
    {
        return flags() == other.flags() && foreground == other.foreground && background == other.background;
    }
    bool operator==(const TerminalCell &) const = default;
};
