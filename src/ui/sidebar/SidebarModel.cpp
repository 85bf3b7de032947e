/*
 * Derives the sidebar's state from an AppStore and a LiveQuery of groups. Store signals about the
 * selection or filters go to selectionChanged, which pushes the chosen group to the GroupRowsModel
 * and emits stateChanged. Changes to the server lists, and record changes in the groups'
 * ModelContext, schedule a queued recount. count walks all servers, hands the per-group numbers to
 * the rows model and updates the totals. The getters pass the text choices to SidebarRules.
 * Setting the store or the groups refreshes everything at once.
 */
#include "ui/sidebar/SidebarModel.h"

#include "app/AppStore.h"
#include "models/Server.h"
#include "models/ServerGroup.h"
#include "persistence/LiveQuery.h"
#include "ui/sidebar/GroupRowsModel.h"
#include "ui/sidebar/SidebarRules.h"

SidebarModel::SidebarModel(QObject *parent) : QObject(parent), m_groupRows(new GroupRowsModel(this))
{
}

SidebarModel::~SidebarModel() = default;

void SidebarModel::setStore(AppStore *store)
{
    if (m_store == store)
        return;
    // Drops every connection from the old store, so it no longer drives this model.
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    if (store) {
        for (auto signal :
             {&AppStore::groupSelectionChanged, &AppStore::tagFilterChanged, &AppStore::quickFilterChanged})
            connect(store, signal, this, &SidebarModel::selectionChanged);
        connect(store, &AppStore::filteredServersChanged, this, &SidebarModel::scheduleCount);
        connect(store, &AppStore::allServersChanged, this, &SidebarModel::scheduleCount);
    }
    emit storeChanged();
    // Called directly so that the new store's state shows without waiting for its signals.
    selectionChanged();
    scheduleCount();
}

void SidebarModel::setGroups(LiveQuery *groups)
{
    if (m_groups == groups)
        return;
    if (m_groups)
        disconnect(m_groups, nullptr, this, nullptr);
    m_groups = groups;
    m_groupRows->setSourceModel(groups);
    // A new query may come with a different context, so the watched context follows it.
    if (groups)
        connect(groups, &LiveQuery::queryChanged, this, &SidebarModel::watchContext);
    watchContext();
    emit groupsChanged();
    selectionChanged();
    scheduleCount();
}

// A server moved to another group, or a group renamed: counts, tints and titles change.
void SidebarModel::watchContext()
{
    // Only one context is watched at a time; the previous one is cut loose first.
    if (m_watchedContext)
        disconnect(m_watchedContext, nullptr, this, nullptr);
    // With no groups, or a query without a context, nothing is watched.
    m_watchedContext = m_groups ? m_groups->context() : nullptr;
    if (!m_watchedContext)
        return;
    connect(m_watchedContext, &ModelContext::recordChanged, this, &SidebarModel::recordChanged);
    connect(m_watchedContext, &ModelContext::recordInserted, this, &SidebarModel::recordChanged);
    connect(m_watchedContext, &ModelContext::recordRemoved, this, &SidebarModel::recordChanged);
}

void SidebarModel::recordChanged(Record *record)
{
    switch (record->recordType()) {
    case RecordType::server:
        scheduleCount();
        break;
    // A renamed or added group may change a tint and the list title; counts are redone because
    // group membership may have moved too.
    case RecordType::group:
        m_groupRows->refreshTints();
        emit stateChanged();
        scheduleCount();
        break;
    default:
        break;
    }
}

// Counting walks every server; a burst of changes (an import) is counted once.
void SidebarModel::scheduleCount()
{
    if (m_countScheduled)
        return;
    m_countScheduled = true;
    // Queued, so a burst of signals in one pass runs count once; the flag is cleared at the start
    // of count so that later changes schedule a new one.
    QMetaObject::invokeMethod(this, &SidebarModel::count, Qt::QueuedConnection);
}

void SidebarModel::count()
{
    m_countScheduled = false;
    QHash<QUuid, int> perGroup;
    int all = 0;
    int ungrouped = 0;
    // Without a store, or without its list of all servers, every count becomes zero.
    if (m_store && m_store->allServers()) {
        for (const Record *record : m_store->allServers()->records()) {
            // Assumes the store's all-servers query holds only Server records.
            const auto *server = static_cast<const Server *>(record);
            ++all;
            if (const ServerGroup *group = server->group())
                ++perGroup[group->id()];
            else
                ++ungrouped;
        }
    }
    // Pushed even when the totals stay the same, since a server moving between groups keeps all
    // and ungrouped unchanged.
    m_groupRows->setCounts(perGroup);
    // Read before the totals change, to tell whether the list went from empty to not empty or
    // back.
    const bool hadServers = hasServers();
    if (all == m_allCount && ungrouped == m_ungroupedCount)
        return;
    m_allCount = all;
    m_ungroupedCount = ungrouped;
    emit countsChanged();
    if (hadServers != hasServers())
        emit stateChanged();
}

void SidebarModel::selectionChanged()
{
    const bool groupChosen = m_store && m_store->groupSelection().kind() == GroupSelection::Kind::group;
    // An empty QUuid marks no group row as selected when All or Ungrouped is chosen.
    m_groupRows->setSelectedGroup(groupChosen ? m_store->groupSelection().groupId() : QUuid());
    emit stateChanged();
}

bool SidebarModel::allSelected() const
{
    // The All row counts as selected only while no tag filter is active, even if the selection
    // kind is all.
    return m_store && m_store->groupSelection().kind() == GroupSelection::Kind::all && !m_store->tagFilter();
}

bool SidebarModel::ungroupedSelected() const
{
    return m_store && m_store->groupSelection().kind() == GroupSelection::Kind::ungrouped;
}

bool SidebarModel::groupSelected() const
{
    return m_store && m_store->groupSelection().kind() == GroupSelection::Kind::group;
}

QString SidebarModel::listTitle() const
{
    if (!m_store)
        return {};
    QList<ServerGroup *> groups;
    if (m_groups) {
        // The query's records are taken as ServerGroup; listTitle searches them for the chosen
        // group's name.
        for (Record *record : m_groups->records())
            groups.append(static_cast<ServerGroup *>(record));
    }
    return SidebarRules::listTitle(m_store->tagFilter(), m_store->groupSelection(), groups);
}

QString SidebarModel::emptyTitle() const
{
    // With no store, the quick filter is taken as all.
    return SidebarRules::emptyTitle(hasServers(), m_store ? m_store->quickFilter() : QuickFilter::all);
}

QString SidebarModel::emptySymbol() const
{
    return SidebarRules::emptySymbol(hasServers());
}

bool SidebarModel::showsProbeHint() const
{
    return SidebarRules::showsProbeHint(hasServers(), m_store ? m_store->quickFilter() : QuickFilter::all);
}

QString SidebarModel::emptyActionTitle() const
{
    return SidebarRules::emptyActionTitle(hasServers());
}

QVariantList SidebarModel::quickFilters() const
{
    const auto chip = [](QuickFilter filter, const char *title) {
        // Each chip maps to a QVariantMap so that QML can read raw and title as properties.
        return QVariantMap{{QStringLiteral("raw"), rawValue(filter)},
                           {QStringLiteral("title"), QString::fromUtf8(title)}};
    };
    return {chip(QuickFilter::all, "全部"), chip(QuickFilter::online, "在线"),
            chip(QuickFilter::recent, "最近连接")};
}

void SidebarModel::pick(const GroupSelection &selection)
{
    if (!m_store)
        return;
    // The tag filter is cleared after the group is set, so a row pick always shows that group
    // unfiltered by tag.
    m_store->setGroupSelection(selection);
    m_store->setTagFilter(std::nullopt);
    m_store->setPreventsAutoSelection(false);
}

void SidebarModel::pickAll()
{
    pick(GroupSelection::all());
}

void SidebarModel::pickUngrouped()
{
    pick(GroupSelection::ungrouped());
}

void SidebarModel::pickGroup(ServerGroup *group)
{
    // A null group is ignored.
    if (group)
        pick(GroupSelection::group(group->id()));
}

void SidebarModel::setQuickFilter(const QString &raw)
{
    if (m_store)
        m_store->setQuickFilter(fromRawValue<QuickFilter>(raw));
}

void SidebarModel::runEmptyAction()
{
    if (!m_store)
        return;
    // With servers, an empty list means the filters hide them all; with none, the only way on is
    // adding one.
    if (hasServers())
        m_store->clearFilters();
    else
        m_store->presentNewServerEditor();
}
