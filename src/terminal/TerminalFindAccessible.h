#pragma once

#include <QRectF>
#include <QString>

class QQuickItem;

// The find bar as screen readers see it: the view paints the bar itself, so two empty child items
// stand for it in the accessibility tree (AT-SPI), the field named "查找" with the query as its
// text, and the result ("无结果", "2/5"), present only while the bar is open.
class TerminalFindAccessible {
public:
    explicit TerminalFindAccessible(QQuickItem *view);

    void update(bool open, const QRectF &bar, const QString &query, const QString &status);

private:
    QQuickItem *m_field;
    QQuickItem *m_status;
};
