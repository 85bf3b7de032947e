#include "terminal/TerminalView.h"

#include <QCoreApplication>
#include <QPainter>
#include <QQuickWindow>

#include <algorithm>
#include <climits>
#include <cmath>

// What the view draws, and when: output is drawn at most once per frame, however fast it arrives.

namespace {

constexpr int FrameMilliseconds = 16; // of a 60 Hz display

} // namespace

void TerminalView::updateAll()
{
    m_findAccessible.update(m_find.isOpen(), findBarRect(), m_find.query(), findStatus());
    // Always with a rectangle: a plain update() is forgotten by a later update(rect) of the same
    // frame, and only that row would be drawn.
    update(QRect(0, 0, static_cast<int>(std::ceil(width())), static_cast<int>(std::ceil(height()))));
}

void TerminalView::scheduleRepaint(int first, int last)
{
    m_pendingFirst = m_pendingFirst < 0 ? first : std::min(m_pendingFirst, first);
    m_pendingLast = std::max(m_pendingLast, last);
    if (m_repaintTimer.isActive())
        return;
    // After a quiet spell (an echoed key) draw at once; during a stream wait for the next slot.
    const qint64 since = m_sinceRepaint.isValid() ? m_sinceRepaint.elapsed() : FrameMilliseconds;
    if (since >= FrameMilliseconds) {
        flushRepaint();
        drawNow();
    } else {
        m_repaintTimer.start(static_cast<int>(FrameMilliseconds - since));
    }
}

void TerminalView::drawNow()
{
    // Qt serves a window's update request only after 5 ms more of gathering events, and on a busy
    // machine its timer comes later still: the echo of a key waited for it longer than for
    // everything else together. The window is asked to draw as soon as the output in hand is fed;
    // the delayed request that update() made still comes and finds nothing more to draw.
    QQuickWindow *window = this->window();
    if (window && window->isExposed())
        QCoreApplication::postEvent(window, new QEvent(QEvent::UpdateRequest));
}

void TerminalView::flushRepaint()
{
    if (m_pendingFirst >= 0)
        updateRows(m_pendingFirst, std::min(m_pendingLast, m_emulator.size().height() - 1));
    m_pendingFirst = -1;
    m_pendingLast = -1;
    m_sinceRepaint.start();
}

void TerminalView::updateRows(int first, int last)
{
    const qreal cellHeight = m_renderer.cellSize().height();
    update(QRectF(0, first * cellHeight, width(), (last - first + 1) * cellHeight).toAlignedRect());
}

void TerminalView::paint(QPainter *painter)
{
    const QSizeF cell = m_renderer.cellSize();
    const QRectF area = painter->hasClipping() ? painter->clipBoundingRect() : boundingRect();
    const int rowCount = m_emulator.size().height();
    const int firstRow = std::max(0, static_cast<int>(std::floor(area.top() / cell.height())));
    const int lastRow = std::min(rowCount - 1, static_cast<int>(std::ceil(area.bottom() / cell.height())));

    m_renderer.setReverseScreen(m_emulator.reverseScreen());
    painter->fillRect(area, m_renderer.defaultBackground());
    const std::vector<TerminalFind::Match> &matches = m_find.matches();
    std::vector<TerminalRenderer::Span> spans;
    for (int row = firstRow; row <= lastRow; ++row) {
        const int line = firstVisibleLine() + row;
        spans.clear();
        // Matches are in order and do not overlap: the first one ending on or after this line.
        auto match = std::lower_bound(matches.begin(), matches.end(), line,
                                      [](const TerminalFind::Match &m, int at) { return m.last.line < at; });
        for (; match != matches.end() && match->first.line <= line; ++match) {
            const bool current = match - matches.begin() == m_find.current();
            spans.push_back(
                {match->first.line == line ? match->first.column : 0,
                 match->last.line == line ? match->last.column : INT_MAX,
                 current ? TerminalRenderer::Highlight::CurrentMatch : TerminalRenderer::Highlight::Match});
        }
        if (!m_selection.isEmpty() && line >= m_selection.first().line && line <= m_selection.last().line) {
            spans.push_back({line == m_selection.first().line ? m_selection.first().column : 0,
                             line == m_selection.last().line ? m_selection.last().column : INT_MAX,
                             TerminalRenderer::Highlight::Selected});
        }
        m_renderer.paintRow(painter, row * cell.height(), m_emulator.line(line), spans);
    }

    const QPoint cursor = m_emulator.cursor();
    if (m_scrollOffset == 0 && cursor.y() >= firstRow && cursor.y() <= lastRow) {
        if (!m_preedit.isEmpty())
            m_renderer.paintPreedit(painter, cursor, m_preedit);
        else if (m_emulator.cursorVisible())
            m_renderer.paintCursor(painter, cursor, m_emulator.screenCell(cursor.y(), cursor.x()),
                                   m_emulator.cursorShape(), hasActiveFocus());
    }
    if (m_find.isOpen())
        paintFindBar(painter);
}
