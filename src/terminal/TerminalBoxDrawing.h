#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// The box-drawing (U+2500–U+257F) and block (U+2580–U+259F) characters drawn as shapes that fill
// their cell, so that borders of full-screen programs join up across cells and rows at every font
// size (a font's glyphs leave gaps at 1.4 line spacing and blur double lines). Straight lines lie
// on whole pixels; rounded corners and diagonals are drawn smooth.
class TerminalBoxDrawing {
public:
    // False when `codepoint` is not one of them; the font draws it then.
    static bool draw(QPainter *painter, const QRectF &cell, char32_t codepoint, const QColor &color);
};
