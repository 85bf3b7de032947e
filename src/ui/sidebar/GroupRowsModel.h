#pragma once

#include <QHash>
#include <QIdentityProxyModel>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

// The user groups as sidebar rows: each group (from a live query of groups) with its number of
// servers, its tint and whether it is the current choice.
class GroupRowsModel : public QIdentityProxyModel {
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role { GroupRole = Qt::UserRole + 1, CountRole, TintRole, SelectedRole };

    explicit GroupRowsModel(QObject *parent = nullptr);

    void setCounts(const QHash<QUuid, int> &counts);
    void setSelectedGroup(const QUuid &groupId);
    // Group names changed: tints may have.
    void refreshTints();

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    void refreshAll(const QList<int> &roles);

    QHash<QUuid, int> m_counts;
    QUuid m_selectedGroup;
};
