/*
 * The find bar's keys and drawing for TerminalView. findKeyPress runs before a key reaches the
 * program and opens or closes the bar, moves between matches or edits the query. Every query edit
 * goes through setFindQuery, which has m_find recount its matches against the emulator and then
 * scrolls the current match into view. paintFindBar draws the bar at findBarRect with the query, a
 * caret and findStatus's count.
 */
#include "terminal/TerminalView.h"

#include "terminal/TerminalTheme.h"

#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>

// The find bar (Ctrl+Shift+F): the keys it takes while open, its matches scrolled into view, and
// its drawing over the terminal's top right corner.

bool TerminalView::findKeyPress(QKeyEvent *event)
{
    // Tested before the open check, so Ctrl+Shift+F opens the bar from the closed state as well.
    if (isCtrlShift(event) && event->key() == Qt::Key_F) {
        m_find.open();
        updateAll();
        return true;
    }
    if (!m_find.isOpen())
        return false;
    switch (event->key()) {
    case Qt::Key_Escape:
        m_find.close();
        updateAll();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (event->modifiers() & Qt::ShiftModifier)
            m_find.previous();
        else
            m_find.next();
        showCurrentMatch();
        return true;
    case Qt::Key_Backspace:
        // Chops at most the query's length, so Backspace on an empty query sets an empty query
        // instead of chopping past the start.
        setFindQuery(m_find.query().chopped(std::min<qsizetype>(1, m_find.query().size())));
        return true;
    default:
        break;
    }
    if (isCtrlShift(event) && event->key() == Qt::Key_V) {
        const QString text = QGuiApplication::clipboard()->text(QClipboard::Clipboard);
        // Only the clipboard text up to its first newline is appended.
        setFindQuery(m_find.query() + text.section(u'\n', 0, 0));
        return true;
    }
    // Text goes into the query; Ctrl keys, arrows and the rest still reach the program.
    const QString text = event->text();
    if (event->modifiers() & Qt::ControlModifier || text.isEmpty() || !text.at(0).isPrint())
        return false;
    setFindQuery(m_find.query() + text);
    return true;
}

void TerminalView::setFindQuery(const QString &query)
{
    m_find.setQuery(m_emulator, query);
    showCurrentMatch();
}

void TerminalView::showCurrentMatch()
{
    if (m_find.current() >= 0) {
        // Scrolled so that the match is in view, in the middle when it was not.
        const int line = m_find.matches()[static_cast<size_t>(m_find.current())].first.line;
        const int rows = m_emulator.size().height();
        if (line < firstVisibleLine() || line >= firstVisibleLine() + rows)
            m_scrollOffset =
                std::clamp(m_emulator.scrollbackSize() - (line - rows / 2), 0, m_emulator.scrollbackSize());
    }
    updateAll();
}

QRectF TerminalView::findBarRect() const
{
    const qreal margin = 8;
    // At most 320 wide, narrower only when the item is under 336 wide; one cell tall plus 8
    // pixels.
    const qreal barWidth = std::min(width() - 2 * margin, 320.0);
    return {width() - margin - barWidth, margin, barWidth, m_renderer.cellSize().height() + 8};
}

QString TerminalView::findStatus() const
{
    if (m_find.query().isEmpty())
        return {};
    // current() counts from 0 and is shown from 1.
    return m_find.matches().empty()
               ? QStringLiteral("无结果")
               : QStringLiteral("%1/%2").arg(m_find.current() + 1).arg(m_find.matches().size());
}

void TerminalView::paintFindBar(QPainter *painter) const
{
    const QRectF bar = findBarRect();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(TerminalTheme::accent(), 1));
    painter->setBrush(TerminalTheme::ansiPalette()[0]);
    // The half-pixel inset keeps the 1-pixel border inside the bar.
    painter->drawRoundedRect(bar.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter->setFont(m_renderer.font());
    const QFontMetricsF metrics(m_renderer.font());
    const QRectF inside = bar.adjusted(10, 0, -10, 0);

    const QString status = findStatus();
    const qreal statusWidth = metrics.horizontalAdvance(status);
    painter->setPen(TerminalTheme::ansiPalette()[8]);
    painter->drawText(inside, Qt::AlignRight | Qt::AlignVCenter, status);

    // The query field stops 8 pixels before the status text so the two never overlap.
    const QRectF field = inside.adjusted(0, 0, -statusWidth - 8, 0);
    const bool empty = m_find.query().isEmpty();
    painter->setPen(empty ? TerminalTheme::ansiPalette()[8] : TerminalTheme::viewForeground());
    // Eliding on the left keeps the query's end, where typing happens, in view, with 4 pixels left
    // for the caret.
    const QString shown = metrics.elidedText(m_find.query(), Qt::ElideLeft, field.width() - 4);
    painter->drawText(field, Qt::AlignLeft | Qt::AlignVCenter, empty ? QStringLiteral("查找") : shown);
    // The caret after the query.
    const qreal caretX = field.left() + (empty ? 0 : metrics.horizontalAdvance(shown)) + 1;
    painter->fillRect(QRectF(caretX, bar.top() + 5, 1.5, bar.height() - 10), TerminalTheme::viewForeground());
    painter->restore();
}
