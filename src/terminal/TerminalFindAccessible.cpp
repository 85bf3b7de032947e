#include "terminal/TerminalFindAccessible.h"

#include <QAccessible>
#include <QMetaType>
#include <QQuickItem>
#include <QtQml/qqml.h>

namespace {

// Qt Quick's Accessible attached object of `item` (what "Accessible.name: …" sets in QML); having
// one puts the item into the accessibility tree.
QObject *accessibleOf(QQuickItem *item)
{
    const QMetaObject *type = QMetaType::fromName("QQuickAccessibleAttached*").metaObject();
    if (!type)
        return nullptr;
    return qmlAttachedPropertiesObject(item, qmlAttachedPropertiesFunction(item, type), true);
}

QQuickItem *accessibleChild(QQuickItem *parent, QAccessible::Role role, const QString &name)
{
    auto *item = new QQuickItem(parent);
    item->setVisible(false);
    if (QObject *accessible = accessibleOf(item)) {
        accessible->setProperty("role", QVariant::fromValue(role));
        accessible->setProperty("name", name);
    }
    return item;
}

} // namespace

TerminalFindAccessible::TerminalFindAccessible(QQuickItem *view)
    : m_field(accessibleChild(view, QAccessible::EditableText, QStringLiteral("查找"))),
      m_status(accessibleChild(view, QAccessible::StaticText, QString()))
{
}

void TerminalFindAccessible::update(bool open, const QRectF &bar, const QString &query, const QString &status)
{
    m_field->setVisible(open);
    m_status->setVisible(open && !status.isEmpty());
    if (!open)
        return;
    m_field->setPosition(bar.topLeft());
    m_field->setSize(bar.size());
    // An editable text's value is read from its "text" property.
    m_field->setProperty("text", query);
    m_status->setPosition(bar.topLeft());
    m_status->setSize(bar.size());
    if (QObject *accessible = accessibleOf(m_status))
        accessible->setProperty("name", status);
}
