#include "terminal/TerminalView.h"

#include <algorithm>
#include <cstdlib>

// The mouse for programs that ask for it (mouse reporting): presses, releases, drags, moves and
// the wheel, with the cell under the pointer. Otherwise the mouse selects (TerminalViewSelection.cpp)
// and the wheel scrolls through the scrollback.

namespace {

constexpr int WheelLinesPerStep = 3;
constexpr int WheelNotch = 120; // angle delta of one notch of a wheel

} // namespace

bool TerminalView::reportsMouse(Qt::KeyboardModifiers modifiers) const
{
    return m_emulator.mouseReporting() && m_scrollOffset == 0 && !(modifiers & Qt::ShiftModifier);
}

QPoint TerminalView::screenCellAt(QPointF point) const
{
    const QSizeF cell = m_renderer.cellSize();
    return {std::clamp(static_cast<int>(point.x() / cell.width()), 0, m_emulator.size().width() - 1),
            std::clamp(static_cast<int>(point.y() / cell.height()), 0, m_emulator.size().height() - 1)};
}

int TerminalView::reportedButton(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return 1;
    case Qt::MiddleButton:
        return 2;
    case Qt::RightButton:
        return 3;
    default:
        return 0;
    }
}

void TerminalView::mousePressEvent(QMouseEvent *event)
{
    forceActiveFocus(Qt::MouseFocusReason);
    if (!reportsMouse(event->modifiers()))
        return selectionPress(event);
    if (const int button = reportedButton(event->button())) {
        m_reportedButtons |= event->button();
        m_emulator.mouseButton(screenCellAt(event->position()), button, true, event->modifiers());
    }
    event->accept();
}

void TerminalView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (reportsMouse(event->modifiers()))
        return mousePressEvent(event); // a second press for the program
    selectionDoubleClick(event);
}

void TerminalView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_reportedButtons)
        return selectionDrag(event);
    m_emulator.mouseMove(screenCellAt(event->position()), event->modifiers());
    event->accept();
}

void TerminalView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!(m_reportedButtons & event->button()))
        return selectionRelease(event);
    m_reportedButtons &= ~event->button();
    m_emulator.mouseButton(screenCellAt(event->position()), reportedButton(event->button()), false,
                           event->modifiers());
    event->accept();
}

void TerminalView::wheelEvent(QWheelEvent *event)
{
    // Touchpads and high-resolution wheels send small deltas: they add up until they make a line
    // (a third of a notch) or a notch. A turn the other way starts afresh.
    const int delta = event->angleDelta().y();
    if ((delta > 0 && m_wheelDelta < 0) || (delta < 0 && m_wheelDelta > 0))
        m_wheelDelta = 0;
    m_wheelDelta += delta;
    const bool byLine = !reportsMouse(event->modifiers()) && !m_emulator.alternateScreen();
    const int unit = byLine ? WheelNotch / WheelLinesPerStep : WheelNotch;
    const int steps = m_wheelDelta / unit;
    m_wheelDelta -= steps * unit;
    if (byLine) {
        scrollBy(steps);
        return event->accept();
    }
    if (reportsMouse(event->modifiers())) {
        // Buttons 4 and 5, pressed once per step and never released, as xterm sends them.
        const QPoint cell = screenCellAt(event->position());
        for (int i = 0; i < std::abs(steps); ++i)
            m_emulator.mouseButton(cell, steps > 0 ? 4 : 5, true, event->modifiers());
    } else {
        // Full-screen programs have no scrollback here: the wheel moves them with the arrow keys.
        for (int i = 0; i < std::abs(steps) * WheelLinesPerStep; ++i)
            m_emulator.pressKey(steps > 0 ? Qt::Key_Up : Qt::Key_Down, Qt::NoModifier, QString());
    }
    event->accept();
}

void TerminalView::hoverMoveEvent(QHoverEvent *event)
{
    // Reported only in mode 1003 (libvterm knows the mode); buttons held are reported by drags.
    if (reportsMouse(event->modifiers()) && !m_reportedButtons)
        m_emulator.mouseMove(screenCellAt(event->position()), event->modifiers());
    QQuickPaintedItem::hoverMoveEvent(event);
}
