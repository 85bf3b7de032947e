/*
 * Fixed colours of the terminal pane as static functions; paletteColor maps any 256-colour index
 * onto the 16 ANSI entries, a 6×6×6 cube or a grey ramp.
 */
#include "terminal/TerminalTheme.h"

#include <algorithm>

QColor TerminalTheme::background()
{
    return QColor::fromRgbF(0.055f, 0.063f, 0.075f);
}

QColor TerminalTheme::viewBackground()
{
    return QColor::fromRgbF(0.055f, 0.063f, 0.075f);
}

QColor TerminalTheme::viewForeground()
{
    return QColor::fromRgbF(0.84f, 0.86f, 0.88f);
}

QColor TerminalTheme::accent()
{
    return QColor::fromRgbF(0.35f, 0.85f, 0.78f);
}

const std::array<QColor, 16> &TerminalTheme::ansiPalette()
{
    static const std::array<QColor, 16> palette = {
        QColor(0x1E2126u), QColor(0xFF6B5Eu), QColor(0x63D67Fu), QColor(0xFFCF6Bu),
        QColor(0x6FB5FFu), QColor(0xA78BFAu), QColor(0x5FD7D3u), QColor(0xD5D9DEu),
        QColor(0x5C636Eu), QColor(0xFF8A80u), QColor(0x86E39Au), QColor(0xFFDE9Au),
        QColor(0x93C8FFu), QColor(0xC3AEFFu), QColor(0x8BE9E4u), QColor(0xF1F2F4u),
    };
    return palette;
}

QColor TerminalTheme::paletteColor(int index)
{
    // Negative indices clamp to entry 0.
    if (index < 16)
        return ansiPalette()[static_cast<size_t>(std::max(0, index))];
    if (index < 232) {
        const auto level = [](int step) { return step == 0 ? 0 : 55 + 40 * step; };
        const int cube = index - 16;
        // Index 196: cube 180 gives steps 5, 0, 0, so levels (255, 0, 0).
        return QColor(level(cube / 36), level(cube / 6 % 6), level(cube % 6));
    }
    // Indices past 255 clamp to it: 232 gives grey 8, 255 gives 238.
    const int grey = 8 + 10 * (std::min(index, 255) - 232);
    return QColor(grey, grey, grey);
}
