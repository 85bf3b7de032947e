#pragma once

#include <QList>
#include <QPointF>
#include <QQuickItem>
#include <QRectF>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

#include <optional>

// Lays its visible children out left to right at their implicit sizes, wrapping into rows (the
// tag chips). Its implicit width is one unwrapped row; its implicit height follows its width.
class FlowLayout : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)
    Q_PROPERTY(qreal lineSpacing READ lineSpacing WRITE setLineSpacing NOTIFY lineSpacingChanged)

public:
    explicit FlowLayout(QQuickItem *parent = nullptr);

    // The size the children need when offered `width` (none: as wide as they like).
    static QSizeF measure(const QList<QSizeF> &children, std::optional<qreal> width, qreal spacing,
                          qreal lineSpacing);
    // Top-left corners of the children placed in `bounds`.
    static QList<QPointF> place(const QList<QSizeF> &children, const QRectF &bounds, qreal spacing,
                                qreal lineSpacing);

    qreal spacing() const { return m_spacing; }
    void setSpacing(qreal spacing);
    qreal lineSpacing() const { return m_lineSpacing; }
    void setLineSpacing(qreal spacing);

signals:
    void spacingChanged();
    void lineSpacingChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void updatePolish() override;

private:
    QList<QQuickItem *> laidOutChildren() const;
    void follow(QQuickItem *child);

    qreal m_spacing = 0;
    qreal m_lineSpacing = 0;
};
