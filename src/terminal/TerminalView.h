#pragma once

#include "app/TerminalSurface.h"
#include "terminal/TerminalEmulator.h"
#include "terminal/TerminalFind.h"
#include "terminal/TerminalFindAccessible.h"
#include "terminal/TerminalRenderer.h"
#include "terminal/TerminalSelection.h"

#include <QElapsedTimer>
#include <QQuickPaintedItem>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

// The terminal of a session: draws the emulator's screen and scrollback, turns keys, input-method
// text, pastes and mouse selection into bytes for the program, reports mouse and focus to programs
// that ask for them, and reports its size in cells. Ctrl+Shift+F opens a find bar over it.
class TerminalView : public QQuickPaintedItem, public TerminalSurface {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal fontSize READ fontSize WRITE setFontSize NOTIFY fontSizeChanged)
    Q_PROPERTY(int columns READ columns NOTIFY terminalSizeChanged)
    Q_PROPERTY(int rows READ rows NOTIFY terminalSizeChanged)

public:
    static constexpr int ScrollbackLines = 10000;

    explicit TerminalView(QQuickItem *parent = nullptr);

    qreal fontSize() const { return m_fontSize; }
    void setFontSize(qreal size);
    int columns() const { return m_emulator.size().width(); }
    int rows() const { return m_emulator.size().height(); }
    QSizeF cellSize() const { return m_renderer.cellSize(); }
    // Lines the view is scrolled back from the bottom (0 shows the live screen).
    int scrollOffset() const { return m_scrollOffset; }
    void scrollBy(int lines);
    const TerminalEmulator &emulator() const { return m_emulator; }
    QString selectedText() const;
    // Output arrived that is not yet scheduled for drawing (repaints wait for the next frame slot).
    bool isRepaintPending() const { return m_repaintTimer.isActive(); }
    // The clipboard commands of the terminal (Ctrl+Shift+C, Ctrl+Shift+V).
    Q_INVOKABLE void copy() const;
    Q_INVOKABLE void paste();
    const TerminalFind &find() const { return m_find; }

    QSize sizeInCells() const override { return m_emulator.size(); }
    void feed(QByteArrayView bytes) override;
    void feedText(const QString &text) override;
    QByteArray activeBufferText() const override { return m_emulator.activeBufferText(); }

    void paint(QPainter *painter) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

signals:
    void fontSizeChanged();
    // Reported once for every change of columns or rows.
    void terminalSizeChanged(int columns, int rows);
    // Bytes for the program: keys, pastes, input-method text and the terminal's answers.
    void sendRequested(const QByteArray &bytes);
    void bellRung();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void hoverMoveEvent(QHoverEvent *event) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void updateCellCount();
    void afterOutput();
    int firstVisibleLine() const { return m_emulator.scrollbackSize() - m_scrollOffset; }

    // Drawing (TerminalViewPaint.cpp).
    void updateAll();
    void updateRows(int first, int last);
    void scheduleRepaint(int first, int last);
    void flushRepaint();
    // Has the window draw what is pending without waiting for Qt's usual delay.
    void drawNow();

    // Keys (TerminalViewKeys.cpp).
    static bool isCtrlShift(const QKeyEvent *event);
    bool takesKey(const QKeyEvent *event) const;

    // The find bar (TerminalViewFind.cpp).
    bool findKeyPress(QKeyEvent *event);
    void setFindQuery(const QString &query);
    void showCurrentMatch();
    QRectF findBarRect() const;
    // "无结果", "2/5", or nothing before a query is typed.
    QString findStatus() const;
    void paintFindBar(QPainter *painter) const;

    // Selecting with the mouse (TerminalViewSelection.cpp).
    TerminalPosition positionAt(QPointF point) const;
    void startSelection(QPointF point, TerminalSelection::Mode mode);
    void publishSelection() const;
    void selectionPress(QMouseEvent *event);
    void selectionDoubleClick(QMouseEvent *event);
    void selectionDrag(QMouseEvent *event);
    void selectionRelease(QMouseEvent *event);

    // Mouse reports (TerminalViewMouse.cpp).
    // Whether the mouse goes to the program: it asked for reports, the live screen is shown and
    // Shift (which keeps selecting here, as in xterm) is not held.
    bool reportsMouse(Qt::KeyboardModifiers modifiers) const;
    QPoint screenCellAt(QPointF point) const;
    static int reportedButton(Qt::MouseButton button);

    TerminalEmulator m_emulator;
    TerminalSelection m_selection;
    TerminalFind m_find;
    TerminalFindAccessible m_findAccessible;
    QTimer m_findRefresh;
    Qt::MouseButtons m_reportedButtons;
    TerminalRenderer m_renderer;
    qreal m_fontSize = 13;
    int m_scrollOffset = 0;
    QPoint m_lastCursor{-1, -1};
    QString m_preedit;
    bool m_selecting = false;
    TerminalPosition m_pressPosition;
    QElapsedTimer m_sinceDoubleClick;
    QTimer m_repaintTimer;
    QElapsedTimer m_sinceRepaint;
    int m_pendingFirst = -1;
    int m_pendingLast = -1;
    QPointF m_doubleClickPoint;
    int m_wheelDelta = 0; // not yet turned into lines or notches
};
