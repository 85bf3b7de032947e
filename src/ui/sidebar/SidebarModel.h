#pragma once

#include "app/GroupSelection.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class AppStore;
class GroupRowsModel;
class LiveQuery;
class ModelContext;
class Record;
class ServerGroup;
Q_MOC_INCLUDE("app/AppStore.h")
Q_MOC_INCLUDE("persistence/LiveQuery.h")
Q_MOC_INCLUDE("persistence/ModelContext.h")
Q_MOC_INCLUDE("ui/sidebar/GroupRowsModel.h")
Q_MOC_INCLUDE("models/ServerGroup.h")

// What the sidebar shows beside the server list: the group rows with their counts and tints,
// the list title, the empty state, and the filter choices, computed from the store's state.
class SidebarModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(LiveQuery *groups READ groups WRITE setGroups NOTIFY groupsChanged)
    Q_PROPERTY(GroupRowsModel *groupRows READ groupRows CONSTANT)
    Q_PROPERTY(int allCount READ allCount NOTIFY countsChanged)
    Q_PROPERTY(int ungroupedCount READ ungroupedCount NOTIFY countsChanged)
    Q_PROPERTY(bool hasServers READ hasServers NOTIFY countsChanged)
    Q_PROPERTY(bool allSelected READ allSelected NOTIFY stateChanged)
    Q_PROPERTY(bool ungroupedSelected READ ungroupedSelected NOTIFY stateChanged)
    // One of the user's groups is chosen (its row is the section's stop in the Tab order).
    Q_PROPERTY(bool groupSelected READ groupSelected NOTIFY stateChanged)
    Q_PROPERTY(QString listTitle READ listTitle NOTIFY stateChanged)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY stateChanged)
    Q_PROPERTY(QString emptySymbol READ emptySymbol NOTIFY stateChanged)
    Q_PROPERTY(bool showsProbeHint READ showsProbeHint NOTIFY stateChanged)
    Q_PROPERTY(QString emptyActionTitle READ emptyActionTitle NOTIFY stateChanged)
    Q_PROPERTY(QVariantList quickFilters READ quickFilters CONSTANT)

public:
    explicit SidebarModel(QObject *parent = nullptr);
    ~SidebarModel() override;

    AppStore *store() const { return m_store; }
    void setStore(AppStore *store);
    LiveQuery *groups() const { return m_groups; }
    void setGroups(LiveQuery *groups);
    GroupRowsModel *groupRows() const { return m_groupRows; }

    int allCount() const { return m_allCount; }
    int ungroupedCount() const { return m_ungroupedCount; }
    bool hasServers() const { return m_allCount > 0; }
    bool allSelected() const;
    bool ungroupedSelected() const;
    bool groupSelected() const;
    QString listTitle() const;
    QString emptyTitle() const;
    QString emptySymbol() const;
    bool showsProbeHint() const;
    QString emptyActionTitle() const;
    // The quick filter chips in order: {raw, title}.
    QVariantList quickFilters() const;

    // Picking a group row: the group choice, no tag filter, automatic display again.
    Q_INVOKABLE void pickAll();
    Q_INVOKABLE void pickUngrouped();
    Q_INVOKABLE void pickGroup(ServerGroup *group);
    Q_INVOKABLE void setQuickFilter(const QString &raw);
    // The empty list's button: clears the filters, or opens the editor when there are no servers.
    Q_INVOKABLE void runEmptyAction();

signals:
    void storeChanged();
    void groupsChanged();
    void countsChanged();
    void stateChanged();

private:
    void pick(const GroupSelection &selection);
    void watchContext();
    void scheduleCount();
    void count();
    void recordChanged(Record *record);
    void selectionChanged();

    QPointer<AppStore> m_store;
    QPointer<LiveQuery> m_groups;
    QPointer<ModelContext> m_watchedContext;
    GroupRowsModel *m_groupRows;
    int m_allCount = 0;
    int m_ungroupedCount = 0;
    bool m_countScheduled = false;
};
