#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// Line-drawing and block characters drawn as shapes that fill their cell, so that borders of
// full-screen programs join up across rows (a font's glyphs leave gaps at 1.4 line spacing).
class TerminalBoxDrawing {
public:
    // False when `codepoint` is not one of them; the font draws it then.
    static bool draw(QPainter *painter, const QRectF &cell, char32_t codepoint, const QColor &color);
};
