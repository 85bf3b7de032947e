#pragma once

#include <cstdint>

// The characters of output that the emulator may put on the screen itself, without libvterm's work
// per character (see TerminalStreamRewriter's text runs): printable ASCII, and in UTF-8 the common
// letters, punctuation, box drawing, CJK and Hangul whose width libvterm gives as below. Anything
// else (controls, combining marks, emoji, malformed UTF-8) is left to libvterm.
namespace TerminalText {

struct Character {
    char32_t codepoint = 0;
    int bytes = 0; // 0: not such a character
    int width = 0; // columns, 1 or 2
};

// Columns of a codepoint of two or three UTF-8 bytes as libvterm counts them, or 0 when it is not
// one of the plain characters.
constexpr int plainWidth(char32_t c)
{
    if ((c >= 0xA0 && c <= 0x2FF && c != 0xAD) || (c >= 0x370 && c <= 0x482) ||
        (c >= 0x2010 && c <= 0x2027) || (c >= 0x2030 && c <= 0x205E) || (c >= 0x2500 && c <= 0x259F))
        return 1;
    // The marks U+302A-U+302F and U+3099-U+309A combine with the character before them.
    if ((c >= 0x3000 && c <= 0x3029) || (c >= 0x3030 && c <= 0x303E) || (c >= 0x3041 && c <= 0x3098) ||
        (c >= 0x309B && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
        (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xFF01 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6))
        return 2;
    return 0;
}

// The character that starts at `p` (before `end`) if it is a plain one.
inline Character plainCharacter(const char *p, const char *end)
{
    const auto byte = [&](int i) { return static_cast<unsigned char>(p[i]); };
    const auto continuation = [&](int i) { return p + i < end && (byte(i) & 0xC0) == 0x80; };
    const unsigned char c = byte(0);
    if (c >= 0x20 && c < 0x7F)
        return {c, 1, 1};
    char32_t codepoint = 0;
    int bytes = 0;
    if (c >= 0xC2 && c <= 0xDF && continuation(1)) {
        codepoint = (char32_t(c & 0x1F) << 6) | (byte(1) & 0x3F);
        bytes = 2;
    } else if (c >= 0xE0 && c <= 0xEF && continuation(1) && continuation(2)) {
        codepoint = (char32_t(c & 0x0F) << 12) | (char32_t(byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
        bytes = codepoint >= 0x800 ? 3 : 0; // not an overlong form (surrogates are in no plain range)
    }
    const int width = bytes > 0 ? plainWidth(codepoint) : 0;
    return width > 0 ? Character{codepoint, bytes, width} : Character{};
}

// The bytes of the UTF-8 sequence that starts at `p` when its lead byte is followed by as many
// continuation bytes as it announces (whatever they encode), else 0: libvterm's decoder then waits
// for more or gives up on the byte.
inline int sequenceLength(const char *p, const char *end)
{
    const auto c = static_cast<unsigned char>(*p);
    const int length = c >= 0xC2 && c <= 0xDF   ? 2
                       : c >= 0xE0 && c <= 0xEF ? 3
                       : c >= 0xF0 && c <= 0xF4 ? 4
                                                : 0;
    if (length == 0 || end - p < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((static_cast<unsigned char>(p[i]) & 0xC0) != 0x80)
            return 0;
    }
    return length;
}

} // namespace TerminalText
