/*
 * Adds sidebar roles to the group list it proxies. Each row's ServerGroup is read from the
 * source's record role. From it the row gives its server count from the table passed to setCounts,
 * a tint from its name, and whether it is selected. Changing the counts or the selection
 * re-announces just that role for every row.
 */
#include "ui/sidebar/GroupRowsModel.h"

#include "models/ServerGroup.h"
#include "persistence/LiveQuery.h"
#include "persistence/ModelContext.h"
#include "ui/sidebar/SidebarRules.h"

GroupRowsModel::GroupRowsModel(QObject *parent) : QIdentityProxyModel(parent)
{
}

void GroupRowsModel::setCounts(const QHash<QUuid, int> &counts)
{
    if (m_counts == counts)
        return;
    m_counts = counts;
    refreshAll({CountRole});
}

void GroupRowsModel::setSelectedGroup(const QUuid &groupId)
{
    if (m_selectedGroup == groupId)
        return;
    m_selectedGroup = groupId;
    refreshAll({SelectedRole});
}

void GroupRowsModel::refreshTints()
{
    refreshAll({TintRole});
}

void GroupRowsModel::refreshAll(const QList<int> &roles)
{
    // With no rows, index(-1, 0) would be invalid, so nothing is emitted.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), roles);
}

QVariant GroupRowsModel::data(const QModelIndex &index, int role) const
{
    const auto *group = qobject_cast<ServerGroup *>(
        QIdentityProxyModel::data(index, LiveQuery::RecordRole).value<QObject *>());
    if (!group)
        return {};
    switch (role) {
    case GroupRole:
        return QVariant::fromValue(const_cast<ServerGroup *>(group));
    case CountRole:
        // A group missing from the counts shows 0.
        return m_counts.value(group->id());
    case TintRole:
        return SidebarRules::groupTint(group->name());
    case SelectedRole:
        // A null selected id means no group is selected, so no row matches.
        return !m_selectedGroup.isNull() && group->id() == m_selectedGroup;
    default:
        return {};
    }
}

QHash<int, QByteArray> GroupRowsModel::roleNames() const
{
    return {{GroupRole, "group"},
            {CountRole, "serverCount"},
            {TintRole, "tintName"},
            {SelectedRole, "isSelected"}};
}
