#include "terminal/TerminalView.h"

#include "terminal/TerminalKeyboard.h"
#include "terminal/TerminalTheme.h"

#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QInputMethod>
#include <QPainter>
#include <QQuickWindow>
#include <QStyleHints>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr int WheelLinesPerStep = 3;
constexpr int WheelNotch = 120; // angle delta of one notch of a wheel
// Output is drawn at most once per 60 Hz frame, however fast it arrives.
constexpr int FrameMilliseconds = 16;
// Matches follow new output at most this often while the find bar is open.
constexpr int FindRefreshMilliseconds = 100;

bool isCtrlShift(const QKeyEvent *event)
{
    const auto modifiers = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    return modifiers == (Qt::ControlModifier | Qt::ShiftModifier);
}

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

QRectF TerminalView::findBarRect() const
{
    const qreal margin = 8;
    const qreal barWidth = std::min(width() - 2 * margin, 320.0);
    return {width() - margin - barWidth, margin, barWidth, m_renderer.cellSize().height() + 8};
}

QString TerminalView::findStatus() const
{
    if (m_find.query().isEmpty())
        return {};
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
    painter->drawRoundedRect(bar.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter->setFont(m_renderer.font());
    const QFontMetricsF metrics(m_renderer.font());
    const QRectF inside = bar.adjusted(10, 0, -10, 0);

    const QString status = findStatus();
    const qreal statusWidth = metrics.horizontalAdvance(status);
    painter->setPen(TerminalTheme::ansiPalette()[8]);
    painter->drawText(inside, Qt::AlignRight | Qt::AlignVCenter, status);

    const QRectF field = inside.adjusted(0, 0, -statusWidth - 8, 0);
    const bool empty = m_find.query().isEmpty();
    painter->setPen(empty ? TerminalTheme::ansiPalette()[8] : TerminalTheme::viewForeground());
    const QString shown = metrics.elidedText(m_find.query(), Qt::ElideLeft, field.width() - 4);
    painter->drawText(field, Qt::AlignLeft | Qt::AlignVCenter, empty ? QStringLiteral("查找") : shown);
    // The caret after the query.
    const qreal caretX = field.left() + (empty ? 0 : metrics.horizontalAdvance(shown)) + 1;
    painter->fillRect(QRectF(caretX, bar.top() + 5, 1.5, bar.height() - 10), TerminalTheme::viewForeground());
    painter->restore();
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

bool TerminalView::findKeyPress(QKeyEvent *event)
{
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
        setFindQuery(m_find.query().chopped(std::min<qsizetype>(1, m_find.query().size())));
        return true;
    default:
        break;
    }
    if (isCtrlShift(event) && event->key() == Qt::Key_V) {
        const QString text = QGuiApplication::clipboard()->text(QClipboard::Clipboard);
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

QPoint TerminalView::screenCellAt(QPointF point) const
{
    const QSizeF cell = m_renderer.cellSize();
    return {std::clamp(static_cast<int>(point.x() / cell.width()), 0, m_emulator.size().width() - 1),
            std::clamp(static_cast<int>(point.y() / cell.height()), 0, m_emulator.size().height() - 1)};
}

bool TerminalView::reportsMouse(Qt::KeyboardModifiers modifiers) const
{
    return m_emulator.mouseReporting() && m_scrollOffset == 0 && !(modifiers & Qt::ShiftModifier);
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
    if (reportsMouse(event->modifiers())) {
        if (const int button = reportedButton(event->button())) {
            m_reportedButtons |= event->button();
            m_emulator.mouseButton(screenCellAt(event->position()), button, true, event->modifiers());
        }
        return event->accept();
    }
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

void TerminalView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (reportsMouse(event->modifiers()))
        return mousePressEvent(event); // a second press for the program
    if (event->button() != Qt::LeftButton)
        return QQuickPaintedItem::mouseDoubleClickEvent(event);
    startSelection(event->position(), TerminalSelection::Mode::Words);
    m_sinceDoubleClick.start();
    m_doubleClickPoint = event->position();
    event->accept();
}

void TerminalView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_reportedButtons) {
        m_emulator.mouseMove(screenCellAt(event->position()), event->modifiers());
        return event->accept();
    }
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

void TerminalView::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_reportedButtons & event->button()) {
        m_reportedButtons &= ~event->button();
        m_emulator.mouseButton(screenCellAt(event->position()), reportedButton(event->button()), false,
                               event->modifiers());
        return event->accept();
    }
    if (m_selecting) {
        m_selecting = false;
        publishSelection();
    }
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
