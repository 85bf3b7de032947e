#include "terminal/TerminalBoxDrawing.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

enum Weight { None = 0, Light = 1, Heavy = 2, Double = 3 };
enum Direction { Left = 0, Right = 1, Up = 2, Down = 3 };

// The weight of each arm of U+2500–U+257F, two bits per arm: left, right, up, down from the low
// bits. 0 for the dashed lines, rounded corners and diagonals, which are drawn on their own.
constexpr uint8_t ArmTable[128] = {
    0x05, 0x0A, 0x50, 0xA0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x44, 0x48, 0x84, 0x88,
    0x41, 0x42, 0x81, 0x82, 0x14, 0x18, 0x24, 0x28, 0x11, 0x12, 0x21, 0x22, 0x54, 0x58, 0x64, 0x94,
    0xA4, 0x68, 0x98, 0xA8, 0x51, 0x52, 0x61, 0x91, 0xA1, 0x62, 0x92, 0xA2, 0x45, 0x46, 0x49, 0x4A,
    0x85, 0x86, 0x89, 0x8A, 0x15, 0x16, 0x19, 0x1A, 0x25, 0x26, 0x29, 0x2A, 0x55, 0x56, 0x59, 0x5A,
    0x65, 0x95, 0xA5, 0x66, 0x69, 0x96, 0x99, 0x6A, 0x9A, 0xA6, 0xA9, 0xAA, 0x00, 0x00, 0x00, 0x00,
    0x0F, 0xF0, 0x4C, 0xC4, 0xCC, 0x43, 0xC1, 0xC3, 0x1C, 0x34, 0x3C, 0x13, 0x31, 0x33, 0x5C, 0xF4,
    0xFC, 0x53, 0xF1, 0xF3, 0x4F, 0xC5, 0xCF, 0x1F, 0x35, 0x3F, 0x5F, 0xF5, 0xFF, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x01, 0x10, 0x04, 0x40, 0x02, 0x20, 0x08, 0x80, 0x09, 0x90, 0x06, 0x60,
};

// The cell on whole pixels. Neighbours round their shared edge alike, so they meet without a gap
// or an overlap; `cx`, `cy` is where a light line lies, the same in every cell of a row or column.
struct Grid {
    int x0, x1, y0, y1;
    int cx, cy;
    int light, heavy;

    explicit Grid(const QRectF &cell)
        : x0(static_cast<int>(std::round(cell.left()))), x1(static_cast<int>(std::round(cell.right()))),
          y0(static_cast<int>(std::round(cell.top()))), y1(static_cast<int>(std::round(cell.bottom())))
    {
        light = std::max(1, static_cast<int>(std::round(cell.width() / 9)));
        heavy = std::max(light + 1, 2 * light);
        cx = x0 + (x1 - x0 - light) / 2;
        cy = y0 + (y1 - y0 - light) / 2;
    }
    int thickness(Weight weight) const { return weight == Heavy ? heavy : light; }
    // Where a single stroke of `weight` starts across its line, centred on the light line's place.
    int strokeStart(int centre, Weight weight) const { return centre - (thickness(weight) - light) / 2; }
};

// The lines of one box-drawing character: every arm runs from its edge of the cell to the middle,
// where it meets the others. A double arm is two light strokes; each of them stops at the stroke
// of the arm on its side, or runs on to the far side when there is none, so that corners, tees and
// crosses of double lines close without gaps or stubs.
class Arms {
public:
    Arms(QPainter *painter, const Grid &grid, uint8_t arms, const QColor &color)
        : m_painter(painter), m_grid(grid), m_color(color)
    {
        for (int direction = 0; direction < 4; ++direction)
            m_weight[direction] = static_cast<Weight>((arms >> (2 * direction)) & 3);
    }

    void draw() const
    {
        for (int direction = 0; direction < 4; ++direction) {
            if (m_weight[direction] != None)
                drawArm(static_cast<Direction>(direction));
        }
    }

private:
    static bool horizontal(Direction direction) { return direction == Left || direction == Right; }
    static Direction opposite(Direction direction) { return static_cast<Direction>(direction ^ 1); }
    // The arms across `direction`: the one on the low side (up or left) first.
    static std::pair<Direction, Direction> across(Direction direction)
    {
        return horizontal(direction) ? std::pair(Up, Down) : std::pair(Left, Right);
    }

    // Along the arm's axis, where the strokes of the arm `side` lie.
    int low(Direction side, int centre) const
    {
        return m_weight[side] == Double ? centre - m_grid.light : m_grid.strokeStart(centre, m_weight[side]);
    }
    int high(Direction side, int centre) const
    {
        return m_weight[side] == Double
                   ? centre + 2 * m_grid.light
                   : m_grid.strokeStart(centre, m_weight[side]) + m_grid.thickness(m_weight[side]);
    }

    // How far into the middle a stroke of the arm `direction` on the side of `side` goes.
    int reach(Direction direction, Direction side, Direction otherSide, int centre) const
    {
        const bool fromLow = direction == Left || direction == Up;
        const int t = m_grid.light;
        if (m_weight[side] == Double)
            return fromLow ? centre : centre + t;
        if (m_weight[side] != None)
            return fromLow ? high(side, centre) : low(side, centre);
        // No arm on this side: through to an arm opposite, or round the corner of a double arm.
        if (m_weight[opposite(direction)] != None || m_weight[otherSide] == Double)
            return fromLow ? centre + 2 * t : centre - t;
        if (m_weight[otherSide] == None)
            return fromLow ? centre + t : centre;
        return fromLow ? high(otherSide, centre) : low(otherSide, centre);
    }

    void drawArm(Direction direction) const
    {
        const bool isHorizontal = horizontal(direction);
        const bool fromLow = direction == Left || direction == Up;
        const int centreAlong = isHorizontal ? m_grid.cx : m_grid.cy;
        const int centreAcross = isHorizontal ? m_grid.cy : m_grid.cx;
        const int edge = isHorizontal ? (fromLow ? m_grid.x0 : m_grid.x1) : (fromLow ? m_grid.y0 : m_grid.y1);
        const auto [lowSide, highSide] = across(direction);
        const auto stroke = [&](int end, int acrossStart, int acrossLength) {
            const int from = fromLow ? edge : end;
            const int to = fromLow ? end : edge;
            if (to <= from)
                return;
            const QRect rect = isHorizontal ? QRect(from, acrossStart, to - from, acrossLength)
                                            : QRect(acrossStart, from, acrossLength, to - from);
            m_painter->fillRect(rect, m_color);
        };
        const Weight weight = m_weight[direction];
        if (weight == Double) {
            const int t = m_grid.light;
            stroke(reach(direction, lowSide, highSide, centreAlong), centreAcross - t, t);
            stroke(reach(direction, highSide, lowSide, centreAlong), centreAcross + t, t);
            return;
        }
        // A single stroke reaches across every stroke of the arms across it.
        int end = fromLow ? centreAlong + m_grid.light : centreAlong;
        for (const Direction side : {lowSide, highSide}) {
            if (m_weight[side] != None)
                end =
                    fromLow ? std::max(end, high(side, centreAlong)) : std::min(end, low(side, centreAlong));
        }
        stroke(end, m_grid.strokeStart(centreAcross, weight), m_grid.thickness(weight));
    }

    QPainter *m_painter;
    const Grid &m_grid;
    QColor m_color;
    Weight m_weight[4];
};

// ┄ ┅ ┆ ┇ ┈ ┉ ┊ ┋ ╌ ╍ ╎ ╏: `count` dashes along the cell, with gaps between them and at its end.
bool drawDashes(QPainter *painter, const Grid &grid, char32_t c, const QColor &color)
{
    int count = 0;
    if (c >= 0x2504 && c <= 0x2507)
        count = 3;
    else if (c >= 0x2508 && c <= 0x250B)
        count = 4;
    else if (c >= 0x254C && c <= 0x254F)
        count = 2;
    else
        return false;
    const bool heavy = c & 1;
    const bool isHorizontal = ((c - (c >= 0x254C ? 0x254C : 0x2504)) & 2) == 0;
    const int thickness = heavy ? grid.heavy : grid.light;
    const int start = isHorizontal ? grid.x0 : grid.y0;
    const int length = isHorizontal ? grid.x1 - grid.x0 : grid.y1 - grid.y0;
    const int across = grid.strokeStart(isHorizontal ? grid.cy : grid.cx, heavy ? Heavy : Light);
    const int gap = std::max(1, static_cast<int>(std::round(length / (count * 4.0))));
    for (int i = 0; i < count; ++i) {
        const int from = start + static_cast<int>(std::round(i * length / double(count))) + gap / 2;
        const int to =
            start + static_cast<int>(std::round((i + 1) * length / double(count))) - (gap - gap / 2);
        if (to > from)
            painter->fillRect(isHorizontal ? QRect(from, across, to - from, thickness)
                                           : QRect(across, from, thickness, to - from),
                              color);
    }
    return true;
}

// ╭ ╮ ╯ ╰ as quarter circles joining the light lines of the neighbours; ╱ ╲ ╳ corner to corner.
bool drawCurve(QPainter *painter, const Grid &grid, char32_t c, const QColor &color)
{
    if (c < 0x256D || c > 0x2573)
        return false;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(color, grid.light, Qt::SolidLine, Qt::FlatCap));
    if (c <= 0x2570) {
        // Towards the right or left, and down or up.
        const int sx = c == 0x256D || c == 0x2570 ? 1 : -1;
        const int sy = c == 0x256D || c == 0x256E ? 1 : -1;
        const qreal xc = grid.cx + grid.light / 2.0;
        const qreal yc = grid.cy + grid.light / 2.0;
        const qreal edgeX = sx > 0 ? grid.x1 : grid.x0;
        const qreal edgeY = sy > 0 ? grid.y1 : grid.y0;
        const qreal radius = std::min(std::abs(edgeX - xc), std::abs(edgeY - yc));
        constexpr qreal Kappa = 0.5523; // cubic Bézier of a quarter circle
        QPainterPath path(QPointF(edgeX, yc));
        path.lineTo(xc + sx * radius, yc);
        path.cubicTo(QPointF(xc + sx * radius * (1 - Kappa), yc), QPointF(xc, yc + sy * radius * (1 - Kappa)),
                     QPointF(xc, yc + sy * radius));
        path.lineTo(xc, edgeY);
        painter->drawPath(path);
    } else {
        if (c != 0x2572)
            painter->drawLine(QPointF(grid.x1, grid.y0), QPointF(grid.x0, grid.y1));
        if (c != 0x2571)
            painter->drawLine(QPointF(grid.x0, grid.y0), QPointF(grid.x1, grid.y1));
    }
    painter->restore();
    return true;
}

// ▀ ▁–█ ▉–▏ ▐ ░ ▒ ▓ ▔ ▕ and the quadrants.
bool drawBlock(QPainter *painter, const Grid &grid, char32_t c, const QColor &color)
{
    if (c < 0x2580 || c > 0x259F)
        return false;
    const int width = grid.x1 - grid.x0;
    const int height = grid.y1 - grid.y0;
    const auto eighths = [](int length, int count) {
        return static_cast<int>(std::round(length * count / 8.0));
    };
    const auto fill = [&](int x0, int y0, int x1, int y1) {
        painter->fillRect(QRect(x0, y0, x1 - x0, y1 - y0), color);
    };
    if (c == 0x2580)
        fill(grid.x0, grid.y0, grid.x1, grid.y0 + eighths(height, 4));
    else if (c <= 0x2588)
        fill(grid.x0, grid.y1 - eighths(height, static_cast<int>(c - 0x2580)), grid.x1, grid.y1);
    else if (c <= 0x258F)
        fill(grid.x0, grid.y0, grid.x0 + eighths(width, static_cast<int>(0x2590 - c)), grid.y1);
    else if (c == 0x2590)
        fill(grid.x0 + eighths(width, 4), grid.y0, grid.x1, grid.y1);
    else if (c <= 0x2593) {
        QColor shade = color;
        shade.setAlphaF(color.alphaF() * static_cast<qreal>(c - 0x2590) / 4);
        painter->fillRect(QRect(grid.x0, grid.y0, width, height), shade);
    } else if (c == 0x2594)
        fill(grid.x0, grid.y0, grid.x1, grid.y0 + eighths(height, 1));
    else if (c == 0x2595)
        fill(grid.x1 - eighths(width, 1), grid.y0, grid.x1, grid.y1);
    else {
        // Quadrants: upper left, upper right, lower left, lower right.
        static constexpr uint8_t Quadrants[10] = {0b0100, 0b1000, 0b0001, 0b1101, 0b1001,
                                                  0b0111, 0b1011, 0b0010, 0b0110, 0b1110};
        const uint8_t parts = Quadrants[c - 0x2596];
        const int xm = grid.x0 + eighths(width, 4);
        const int ym = grid.y0 + eighths(height, 4);
        if (parts & 0b0001)
            fill(grid.x0, grid.y0, xm, ym);
        if (parts & 0b0010)
            fill(xm, grid.y0, grid.x1, ym);
        if (parts & 0b0100)
            fill(grid.x0, ym, xm, grid.y1);
        if (parts & 0b1000)
            fill(xm, ym, grid.x1, grid.y1);
    }
    return true;
}

} // namespace

bool TerminalBoxDrawing::draw(QPainter *painter, const QRectF &cell, char32_t c, const QColor &color)
{
    if (c < 0x2500 || c > 0x259F)
        return false;
    const Grid grid(cell);
    if (c >= 0x2580)
        return drawBlock(painter, grid, c, color);
    if (drawDashes(painter, grid, c, color) || drawCurve(painter, grid, c, color))
        return true;
    const uint8_t arms = ArmTable[c - 0x2500];
    if (arms == 0)
        return false;
    Arms(painter, grid, arms, color).draw();
    return true;
}
