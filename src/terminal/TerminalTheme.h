#pragma once

#include <QColor>

#include <array>

// The fixed colours of the terminal pane and of the emulator inside it.
class TerminalTheme {
public:
    static QColor background();
    static QColor viewBackground();
    static QColor viewForeground();
    static QColor accent();
    // The 16 ANSI colours in order 0-15, installed into the emulator.
    static const std::array<QColor, 16> &ansiPalette();
    // A colour of the 256-colour palette: the ANSI colours, then xterm's 6×6×6 cube (levels 0, 95,
    // 135, 175, 215, 255) and its grey ramp (8, 18, ..., 238), the values programs are written for.
    static QColor paletteColor(int index);
};
