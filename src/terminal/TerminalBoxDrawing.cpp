#include "TerminalBoxDrawing.h"

#include <QPainter>

#include <cmath>

namespace {

enum Arm : unsigned { Left = 1, Right = 2, Up = 4, Down = 8, Heavy = 16 };

// The arms of the light and heavy single lines, corners, tees and crosses (rounded corners as
// square ones).
unsigned arms(char32_t c)
{
    switch (c) {
    case U'─':
        return Left | Right;
    case U'│':
        return Up | Down;
    case U'┌':
    case U'╭':
        return Right | Down;
    case U'┐':
    case U'╮':
        return Left | Down;
    case U'└':
    case U'╰':
        return Right | Up;
    case U'┘':
    case U'╯':
        return Left | Up;
    case U'├':
        return Up | Down | Right;
    case U'┤':
        return Up | Down | Left;
    case U'┬':
        return Left | Right | Down;
    case U'┴':
        return Left | Right | Up;
    case U'┼':
        return Left | Right | Up | Down;
    case U'━':
        return Heavy | Left | Right;
    case U'┃':
        return Heavy | Up | Down;
    case U'┏':
        return Heavy | Right | Down;
    case U'┓':
        return Heavy | Left | Down;
    case U'┗':
        return Heavy | Right | Up;
    case U'┛':
        return Heavy | Left | Up;
    case U'┣':
        return Heavy | Up | Down | Right;
    case U'┫':
        return Heavy | Up | Down | Left;
    case U'┳':
        return Heavy | Left | Right | Down;
    case U'┻':
        return Heavy | Left | Right | Up;
    case U'╋':
        return Heavy | Left | Right | Up | Down;
    default:
        return 0;
    }
}

} // namespace

bool TerminalBoxDrawing::draw(QPainter *painter, const QRectF &cell, char32_t c, const QColor &color)
{
    // Block elements: the full block, the lower eighths and the upper half.
    if (c == U'█' || (c >= U'▁' && c <= U'▇')) {
        const qreal eighths = c == U'█' ? 8 : static_cast<qreal>(c - U'▁' + 1);
        const qreal height = std::round(cell.height() * eighths / 8);
        painter->fillRect(QRectF(cell.left(), cell.bottom() - height, cell.width(), height), color);
        return true;
    }
    if (c == U'▀') {
        painter->fillRect(QRectF(cell.left(), cell.top(), cell.width(), std::round(cell.height() / 2)),
                          color);
        return true;
    }
    const unsigned shape = arms(c);
    if (shape == 0)
        return false;
    const qreal thickness = shape & Heavy ? 2 : 1;
    // Centre lines on whole pixels so that neighbouring cells meet exactly.
    const qreal x = std::floor(cell.left() + cell.width() / 2 - thickness / 2);
    const qreal y = std::floor(cell.top() + cell.height() / 2 - thickness / 2);
    if (shape & Left)
        painter->fillRect(QRectF(cell.left(), y, x + thickness - cell.left(), thickness), color);
    if (shape & Right)
        painter->fillRect(QRectF(x, y, cell.right() - x, thickness), color);
    if (shape & Up)
        painter->fillRect(QRectF(x, cell.top(), thickness, y + thickness - cell.top()), color);
    if (shape & Down)
        painter->fillRect(QRectF(x, y, thickness, cell.bottom() - y), color);
    return true;
}
