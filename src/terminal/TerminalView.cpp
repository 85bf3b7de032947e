#include "terminal/TerminalView.h"

#include "terminal/TerminalTheme.h"

#include <QGuiApplication>
#include <QInputMethod>

#include <algorithm>

// The item itself: the emulator it shows, its size in cells, output and scrolling. Drawing is in
// TerminalViewPaint.cpp, keys and input-method text in TerminalViewKeys.cpp, the find bar in
// TerminalViewFind.cpp, mouse selection and the clipboards in TerminalViewSelection.cpp, mouse
// reports to programs in TerminalViewMouse.cpp.

namespace {

// Matches follow new output at most this often while the find bar is open.
constexpr int FindRefreshMilliseconds = 100;

} // namespace

TerminalView::TerminalView(QQuickItem *parent)
    : QQuickPaintedItem(parent), m_emulator(QSize(80, 24), ScrollbackLines), m_findAccessible(this)
{
    setFlag(ItemAcceptsInputMethod, true);
    setActiveFocusOnTab(true);
    setAcceptedMouseButtons(Qt::LeftButton | Qt::MiddleButton | Qt::RightButton);
    setAcceptHoverEvents(true); // for programs that ask for every mouse movement
    setFillColor(TerminalTheme::viewBackground());
    setOpaquePainting(true);
    m_renderer.setFontSize(m_fontSize);
    m_emulator.setCellPixelSize(m_renderer.cellSize().toSize());
    m_repaintTimer.setSingleShot(true);
    m_repaintTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_repaintTimer, &QTimer::timeout, this, &TerminalView::flushRepaint);
    m_findRefresh.setSingleShot(true);
    m_findRefresh.setInterval(FindRefreshMilliseconds);
    connect(&m_findRefresh, &QTimer::timeout, this, [this] {
        if (!m_find.isOpen())
            return;
        m_find.refresh(m_emulator);
        updateAll();
    });

    connect(&m_emulator, &TerminalEmulator::sendRequested, this, &TerminalView::sendRequested);
    // The host rings the bell (once per BEL).
    connect(&m_emulator, &TerminalEmulator::bellRung, this, &TerminalView::bellRung);
    connect(&m_emulator, &TerminalEmulator::scrollbackCleared, this, [this] {
        // The selection's line numbers and the matches counted the old lines; the view returns to
        // the live screen.
        m_selection.clear();
        if (m_find.isOpen())
            m_find.refresh(m_emulator);
        m_scrollOffset = 0;
        updateAll();
    });
    connect(&m_emulator, &TerminalEmulator::scrolledUp, this, [this](int, int dropped) {
        // Lines that fell out of a full scrollback take the selection's line numbers with them.
        if (dropped > 0)
            m_selection.shift(dropped);
    });
}

void TerminalView::setFontSize(qreal size)
{
    if (size <= 0 || qFuzzyCompare(size, m_fontSize))
        return;
    m_fontSize = size;
    m_renderer.setFontSize(size);
    m_emulator.setCellPixelSize(m_renderer.cellSize().toSize());
    updateCellCount();
    updateAll();
    emit fontSizeChanged();
}

void TerminalView::scrollBy(int lines)
{
    const int offset = std::clamp(m_scrollOffset + lines, 0, m_emulator.scrollbackSize());
    if (offset == m_scrollOffset)
        return;
    m_scrollOffset = offset;
    updateAll();
}

void TerminalView::feed(QByteArrayView bytes)
{
    m_emulator.feed(bytes);
    afterOutput();
}

void TerminalView::feedText(const QString &text)
{
    m_emulator.feedText(text);
    afterOutput();
}

void TerminalView::afterOutput()
{
    if (m_find.isOpen() && !m_findRefresh.isActive())
        m_findRefresh.start();
    const auto [first, last] = m_emulator.takeDamagedRows();
    if (!m_selection.isEmpty()) {
        m_selection.dropIfChanged(m_emulator, first, last);
        if (m_selection.isEmpty())
            updateAll();
    }
    if (m_scrollOffset != 0) {
        // New output returns to the live screen.
        m_scrollOffset = 0;
        scheduleRepaint(0, m_emulator.size().height() - 1);
    } else if (first >= 0) {
        scheduleRepaint(first, last);
    }
    if (m_emulator.cursor() != m_lastCursor) {
        m_lastCursor = m_emulator.cursor();
        if (hasActiveFocus())
            QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle);
    }
}

void TerminalView::updateCellCount()
{
    const QSizeF cell = m_renderer.cellSize();
    const QSize cells(std::max(1, static_cast<int>(width() / cell.width())),
                      std::max(1, static_cast<int>(height() / cell.height())));
    if (cells == m_emulator.size())
        return;
    // A new width rewraps the lines: positions in them no longer hold.
    if (cells.width() != m_emulator.size().width())
        m_selection.clear();
    m_emulator.resize(cells);
    if (m_find.isOpen())
        m_find.refresh(m_emulator);
    m_emulator.takeDamagedRows();
    m_scrollOffset = std::min(m_scrollOffset, m_emulator.scrollbackSize());
    updateAll();
    emit terminalSizeChanged(cells.width(), cells.height());
}

void TerminalView::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        updateCellCount();
        updateAll(); // a new size is a new, empty picture
    }
}

void TerminalView::focusInEvent(QFocusEvent *event)
{
    QQuickPaintedItem::focusInEvent(event);
    m_emulator.focusChanged(true);
    const int row = m_emulator.cursor().y();
    updateRows(row, row);
}

void TerminalView::focusOutEvent(QFocusEvent *event)
{
    QQuickPaintedItem::focusOutEvent(event);
    m_emulator.focusChanged(false);
    const int row = m_emulator.cursor().y();
    updateRows(row, row);
}
