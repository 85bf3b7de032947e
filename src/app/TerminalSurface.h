#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QSize>
#include <QString>

// What a terminal session needs of the view that shows it: the view's size in cells, output to
// interpret as VT/xterm terminal output, and the text of the screen as it is displayed. The
// libvterm-backed view implements it; tests use a recording fake.
class TerminalSurface {
public:
    virtual ~TerminalSurface() = default;

    // Columns (width) and rows (height).
    virtual QSize sizeInCells() const = 0;
    // Raw output bytes of the program.
    virtual void feed(QByteArrayView bytes) = 0;
    // Text written to the screen as if the program had printed it (notices, hints).
    virtual void feedText(const QString &text) = 0;
    // The active buffer (main or alternate screen, as displayed) as UTF-8.
    virtual QByteArray activeBufferText() const = 0;
};
