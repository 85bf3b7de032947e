#pragma once

#include "terminal/TerminalLine.h"

#include <QPoint>

#include <vector>

// Rewraps lines for a new width: the rows of one wrapped line are joined (without the blank a wide
// character left at a right edge) and cut again at the new width, so narrowing wraps text instead
// of cutting it and widening brings it back. Lines that fit stay as they are, coloured blanks
// included.
class TerminalReflow {
public:
    // `lines` in order; the cursor, if `cursor.y()` is one of them, is carried to its character's
    // new place and returned there (it may add a row when it stood beyond the text).
    static std::vector<TerminalLine> rewrap(std::vector<TerminalLine> lines, int width, QPoint &cursor);
    // Whether `line` needs rewrapping at `width` (otherwise it can be kept, cut to the width).
    static bool fits(const TerminalLine &line, int width)
    {
        return !line.wrapped && line.textLength() <= width;
    }

private:
    static void cut(TerminalLine &&joined, int width, int cursorOffset, std::vector<TerminalLine> &out,
                    QPoint &cursor);
};
