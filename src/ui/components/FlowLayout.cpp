/*
 * Arranges the visible children of a Qt Quick item in rows, each child at its implicit size. A
 * spacing change, an added or removed child, a width change, or a followed child changing its
 * implicit size or visibility each request a polish. updatePolish then collects the sizes and uses
 * the static measure() for the implicit width (no limit) and the implicit height (at the set
 * width). It uses place() for the top-left corners and writes those back as each child's position
 * and size. measure() and place() break rows by the same rule, so the height they compute agrees
 * with the rows they lay out.
 */
#include "ui/components/FlowLayout.h"

#include <algorithm>

FlowLayout::FlowLayout(QQuickItem *parent) : QQuickItem(parent)
{
}

QSizeF FlowLayout::measure(const QList<QSizeF> &children, std::optional<qreal> width, qreal spacing,
                           qreal lineSpacing)
{
    qreal x = 0;
    qreal rowHeight = 0;
    qreal completedHeight = 0;
    qreal widest = 0;
    for (const QSizeF &child : children) {
        qreal extent = x + child.width();
        // A child wraps only when it is not first in its row (x > 0) and its right edge passes the
        // offered width, so a child wider than the width still gets a row of its own. Example with
        // widths 40, 40, 40, spacing 10 and width 100: the second child ends at 90, the third
        // would end at 140, so the third starts row two.
        if (x > 0 && width && extent > *width) {
            completedHeight += rowHeight + lineSpacing;
            rowHeight = 0;
            extent = child.width();
            x = 0;
        }
        rowHeight = std::max(rowHeight, child.height());
        // extent leaves out trailing spacing, so a row is measured to its last child's right edge.
        widest = std::max(widest, extent);
        x += child.width() + spacing;
    }
    // With an offered width the result never exceeds it, even when a child is wider. An empty list
    // gives 0×0.
    return {width ? std::min(*width, widest) : widest, completedHeight + rowHeight};
}

QList<QPointF> FlowLayout::place(const QList<QSizeF> &children, const QRectF &bounds, qreal spacing,
                                 qreal lineSpacing)
{
    QList<QPointF> corners;
    corners.reserve(children.size());
    QPointF cursor = bounds.topLeft();
    qreal rowHeight = 0;
    for (const QSizeF &child : children) {
        // Uses the same wrap rule as measure(), checked against the row's left edge, so the first
        // child of a row is never moved down.
        if (cursor.x() > bounds.left() && cursor.x() + child.width() > bounds.right()) {
            cursor = {bounds.left(), cursor.y() + rowHeight + lineSpacing};
            rowHeight = 0;
        }
        corners.append(cursor);
        rowHeight = std::max(rowHeight, child.height());
        cursor.rx() += child.width() + spacing;
    }
    return corners;
}

void FlowLayout::setSpacing(qreal spacing)
{
    if (qFuzzyCompare(m_spacing, spacing))
        return;
    m_spacing = spacing;
    emit spacingChanged();
    // polish() defers the work to a single updatePolish before the next frame, so several changes
    // in a row lay out once.
    polish();
}

void FlowLayout::setLineSpacing(qreal spacing)
{
    if (qFuzzyCompare(m_lineSpacing, spacing))
        return;
    m_lineSpacing = spacing;
    emit lineSpacingChanged();
    polish();
}

void FlowLayout::itemChange(ItemChange change, const ItemChangeData &data)
{
    // Signals are connected as each child is added, so its later size and visibility changes
    // trigger a relayout.
    if (change == ItemChildAddedChange)
        follow(data.item);
    if (change == ItemChildAddedChange || change == ItemChildRemovedChange)
        polish();
    QQuickItem::itemChange(change, data);
}

void FlowLayout::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Height changes are ignored because the rows depend only on width.
    if (!qFuzzyCompare(newGeometry.width(), oldGeometry.width()))
        polish();
}

void FlowLayout::follow(QQuickItem *child)
{
    connect(child, &QQuickItem::implicitWidthChanged, this, &QQuickItem::polish);
    connect(child, &QQuickItem::implicitHeightChanged, this, &QQuickItem::polish);
    connect(child, &QQuickItem::visibleChanged, this, &QQuickItem::polish);
}

QList<QQuickItem *> FlowLayout::laidOutChildren() const
{
    QList<QQuickItem *> children = childItems();
    children.removeIf([](const QQuickItem *child) { return !child->isVisible(); });
    return children;
}

void FlowLayout::updatePolish()
{
    const QList<QQuickItem *> children = laidOutChildren();
    QList<QSizeF> sizes;
    sizes.reserve(children.size());
    for (const QQuickItem *child : children)
        sizes.append({child->implicitWidth(), child->implicitHeight()});

    // Measured with no limit, so the implicit width is the width of one unwrapped row.
    setImplicitWidth(measure(sizes, std::nullopt, m_spacing, m_lineSpacing).width());
    // Height is measured at the actual width once one has been set, otherwise without a limit.
    const std::optional<qreal> offered = widthValid() ? std::optional<qreal>(width()) : std::nullopt;
    setImplicitHeight(measure(sizes, offered, m_spacing, m_lineSpacing).height());

    // With no width set, the bounds take the implicit width, which fits every child in one row, so
    // place() wraps nothing.
    const QRectF bounds(0, 0, offered.value_or(implicitWidth()), implicitHeight());
    const QList<QPointF> corners = place(sizes, bounds, m_spacing, m_lineSpacing);
    for (qsizetype i = 0; i < children.size(); ++i) {
        children[i]->setPosition(corners[i]);
        // Each child is also resized to its implicit size, which overwrites any explicit size set
        // on it.
        children[i]->setSize(sizes[i]);
    }
}
