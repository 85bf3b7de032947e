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
};
