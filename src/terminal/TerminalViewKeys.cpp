#include "terminal/TerminalView.h"

#include "terminal/TerminalKeyboard.h"

#include <algorithm>

// Keys and input-method text: what goes to the program, and the few keys the view keeps for its
// own commands (copy, paste, find, scrolling back).

bool TerminalView::isCtrlShift(const QKeyEvent *event)
{
    const auto modifiers = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    return modifiers == (Qt::ControlModifier | Qt::ShiftModifier);
}

QVariant TerminalView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImHints:
        return int(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase | Qt::ImhMultiLine);
    case Qt::ImCursorRectangle: {
        // The candidate window of an input method opens next to this rectangle.
        const QSizeF cell = m_renderer.cellSize();
        const QPoint cursor = m_emulator.cursor();
        return QRectF(cursor.x() * cell.width(), cursor.y() * cell.height(), cell.width(), cell.height());
    }
    case Qt::ImFont:
        return m_renderer.font();
    case Qt::ImCursorPosition:
    case Qt::ImAnchorPosition:
        return 0;
    case Qt::ImSurroundingText:
    case Qt::ImCurrentSelection:
        return QString();
    default:
        return QQuickPaintedItem::inputMethodQuery(query);
    }
}

void TerminalView::inputMethodEvent(QInputMethodEvent *event)
{
    if (m_find.isOpen()) {
        // Composed text goes into the query; the composition itself is not shown there.
        if (!event->commitString().isEmpty())
            setFindQuery(m_find.query() + event->commitString());
        return event->accept();
    }
    if (!event->commitString().isEmpty()) {
        m_scrollOffset = 0;
        m_emulator.typeText(event->commitString());
    }
    if (event->preeditString() != m_preedit) {
        m_preedit = event->preeditString();
        const int row = m_emulator.cursor().y();
        updateRows(row, row);
    }
    event->accept();
}

bool TerminalView::takesKey(const QKeyEvent *event) const
{
    // Ctrl+Shift+letter belongs to the application, except our own copy, paste and find.
    if (isCtrlShift(event) && event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z)
        return event->key() == Qt::Key_C || event->key() == Qt::Key_V || event->key() == Qt::Key_F;
    if (m_find.isOpen() && !event->text().isEmpty())
        return true;
    if ((event->modifiers() & Qt::ShiftModifier) &&
        (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown))
        return true;
    return TerminalKeyboard::translate(event->key(), event->modifiers(), event->text()).has_value();
}

bool TerminalView::event(QEvent *event)
{
    // Plain Ctrl+letter and Escape go to the shell, before any application shortcut sees them.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *keyEvent = static_cast<QKeyEvent *>(event);
        if (takesKey(keyEvent)) {
            event->accept();
            return true;
        }
    }
    return QQuickPaintedItem::event(event);
}

void TerminalView::keyPressEvent(QKeyEvent *event)
{
    if (findKeyPress(event))
        return event->accept();
    if (isCtrlShift(event)) {
        if (event->key() == Qt::Key_C) {
            copy();
            return event->accept();
        }
        if (event->key() == Qt::Key_V) {
            paste();
            return event->accept();
        }
        if (event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z)
            return event->ignore();
    }
    if ((event->modifiers() & Qt::ShiftModifier) &&
        (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown)) {
        const int page = std::max(1, m_emulator.size().height() - 1);
        scrollBy(event->key() == Qt::Key_PageUp ? page : -page);
        return event->accept();
    }
    if (!m_emulator.pressKey(event->key(), event->modifiers(), event->text()))
        return event->ignore();
    if (m_scrollOffset != 0) {
        m_scrollOffset = 0;
        updateAll();
    }
    event->accept();
}
