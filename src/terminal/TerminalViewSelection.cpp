#include "terminal/TerminalView.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QStyleHints>

#include <algorithm>

// Selecting with the mouse when the program does not take it: a drag selects characters, a
// double-click words, a triple-click lines. And the clipboards: Ctrl+Shift+C and V, and the X11
// primary selection, which a selection fills and a middle-click pastes.

QString TerminalView::selectedText() const
{
    return m_selection.text(m_emulator);
}

void TerminalView::copy() const
{
    const QString text = selectedText();
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

void TerminalView::paste()
{
    m_emulator.paste(QGuiApplication::clipboard()->text(QClipboard::Clipboard));
}

TerminalPosition TerminalView::positionAt(QPointF point) const
{
    const QSizeF cell = m_renderer.cellSize();
    const int row =
        std::clamp(static_cast<int>(point.y() / cell.height()), 0, m_emulator.size().height() - 1);
    const int column =
        std::clamp(static_cast<int>(point.x() / cell.width()), 0, m_emulator.size().width() - 1);
    return {firstVisibleLine() + row, column};
}

void TerminalView::startSelection(QPointF point, TerminalSelection::Mode mode)
{
    m_selection.start(m_emulator, positionAt(point), mode);
    m_selecting = true;
    updateAll();
}

void TerminalView::publishSelection() const
{
    // The X11 primary selection: what middle-click pastes elsewhere.
    QClipboard *clipboard = QGuiApplication::clipboard();
    const QString text = selectedText();
    if (clipboard->supportsSelection() && !text.isEmpty())
        clipboard->setText(text, QClipboard::Selection);
}

void TerminalView::selectionPress(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton)
        return event->ignore();
    if (event->button() == Qt::MiddleButton) {
        QClipboard *clipboard = QGuiApplication::clipboard();
        if (clipboard->supportsSelection())
            m_emulator.paste(clipboard->text(QClipboard::Selection));
        return event->accept();
    }
    const bool tripleClick =
        m_sinceDoubleClick.isValid() &&
        m_sinceDoubleClick.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval() &&
        (event->position() - m_doubleClickPoint).manhattanLength() < 6;
    m_sinceDoubleClick.invalidate();
    if (tripleClick) {
        startSelection(event->position(), TerminalSelection::Mode::Lines);
    } else {
        // A click without a drag selects nothing; a drag starts at the pressed cell.
        m_selection.clear();
        m_pressPosition = positionAt(event->position());
        m_selecting = true;
        updateAll();
    }
    event->accept();
}

void TerminalView::selectionDoubleClick(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QQuickPaintedItem::mouseDoubleClickEvent(event);
    startSelection(event->position(), TerminalSelection::Mode::Words);
    m_sinceDoubleClick.start();
    m_doubleClickPoint = event->position();
    event->accept();
}

void TerminalView::selectionDrag(QMouseEvent *event)
{
    if (!m_selecting)
        return;
    // Dragging past the top or the bottom edge scrolls through the scrollback.
    if (event->position().y() < 0)
        scrollBy(1);
    else if (event->position().y() > height())
        scrollBy(-1);
    const TerminalPosition position = positionAt(event->position());
    if (m_selection.isEmpty())
        m_selection.start(m_emulator, m_pressPosition, TerminalSelection::Mode::Characters);
    m_selection.extend(m_emulator, position);
    updateAll();
    event->accept();
}

void TerminalView::selectionRelease(QMouseEvent *event)
{
    if (m_selecting) {
        m_selecting = false;
        publishSelection();
    }
    event->accept();
}
