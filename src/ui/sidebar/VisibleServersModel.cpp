/*
 * Presents the store's filtered servers as list rows. follow turns each new filtered list into row
 * removals and insertions, or a reset when the order of the common servers changed or the change
 * is scattered. m_rowOf maps each server to its row, so record changes in the store's context and
 * selection changes emit dataChanged only for the rows affected. A minute clock refreshes the
 * relative connection texts, and moveSelection drives keyboard selection through the store.
 */
#include "ui/sidebar/VisibleServersModel.h"

#include "app/AppStore.h"
#include "models/Server.h"
#include "models/Tag.h"
#include "persistence/LiveQuery.h"
#include "persistence/ModelContext.h"
#include "ui/components/MinuteClock.h"
#include "ui/sidebar/SidebarRules.h"

#include <QSet>

namespace {

// Past this many separate runs of rows a reset is cheaper for a view than the single changes.
constexpr int maximumChangeRuns = 64;

QStringList tagNames(const Server &server)
{
    QStringList names;
    const QList<Tag *> tags = server.tags();
    // The names feed SidebarRules::serverSymbol, which matches on substrings of each name.
    for (const Tag *tag : tags)
        names << tag->name();
    return names;
}

} // namespace

VisibleServersModel::VisibleServersModel(QObject *parent) : QAbstractListModel(parent)
{
    // "3 分钟前" grows stale: the relative texts are refreshed with the windows' minute clock.
    connect(MinuteClock::shared(), &MinuteClock::ticked, this, [this] {
        // Only the relative text role changes with time, so the other roles are not re-read.
        if (!m_rows.isEmpty())
            emit dataChanged(index(0), index(int(m_rows.size()) - 1), {LastConnectedTextRole});
    });
}

void VisibleServersModel::setStore(AppStore *store)
{
    if (m_store == store)
        return;
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    if (store) {
        connect(store, &AppStore::filteredServersChanged, this, &VisibleServersModel::follow);
        connect(store, &AppStore::selectedServerIDChanged, this, &VisibleServersModel::selectionChanged);
        connect(store, &AppStore::allServersChanged, this, &VisibleServersModel::watchContext);
        watchContext();
    }
    // A new store replaces the whole list, so a reset is used instead of a merge.
    beginResetModel();
    m_rows = store ? store->filteredServers() : QList<Server *>();
    indexRows();
    endResetModel();
    // Recomputes the selected row against the new rows.
    selectionChanged();
    emit storeChanged();
    emit countChanged();
}

// A server's tags, name or last connection change what its row shows, not whether it is listed.
void VisibleServersModel::watchContext()
{
    // Called on every change of the all-servers list; UniqueConnection keeps the same context from
    // being connected twice.
    if (m_store->allServers() && m_store->allServers()->context())
        connect(m_store->allServers()->context(), &ModelContext::recordChanged, this,
                &VisibleServersModel::recordChanged, Qt::UniqueConnection);
}

// The new list keeps the order of the old one for the servers both hold (both follow creation
// time), so the change is a merge: runs of removed rows, then runs of inserted ones.
void VisibleServersModel::follow()
{
    const QList<Server *> next = m_store->filteredServers();
    const QSet<Server *> nextSet(next.cbegin(), next.cend());
    const QSet<Server *> currentSet(m_rows.cbegin(), m_rows.cend());

    // kept is the common servers in old order, keptInNext the same servers in new order; a merge
    // is valid only if the two lists match.
    QList<Server *> kept;
    for (Server *server : std::as_const(m_rows)) {
        if (nextSet.contains(server))
            kept.append(server);
    }
    QList<Server *> keptInNext;
    for (Server *server : next) {
        if (currentSet.contains(server))
            keptInNext.append(server);
    }

    // Counts where runs of removed rows start in the old list and runs of inserted rows start in
    // the new one. For old A B C D and new A C E, B and D start removed runs and E starts an
    // inserted run, giving 3.
    int runs = 0;
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        runs += !nextSet.contains(m_rows[i]) && (i == 0 || nextSet.contains(m_rows[i - 1]));
    for (qsizetype i = 0; i < next.size(); ++i)
        runs += !currentSet.contains(next[i]) && (i == 0 || currentSet.contains(next[i - 1]));

    if (kept != keptInNext || runs > maximumChangeRuns) {
        beginResetModel();
        m_rows = next;
        indexRows();
        endResetModel();
    } else {
        // Removals, from the end so earlier rows keep their numbers.
        for (qsizetype end = m_rows.size(); end > 0;) {
            if (nextSet.contains(m_rows[end - 1])) {
                --end;
                continue;
            }
            // Extends the run backwards over every adjacent removed row, so one signal covers the
            // whole run.
            qsizetype start = end - 1;
            while (start > 0 && !nextSet.contains(m_rows[start - 1]))
                --start;
            beginRemoveRows({}, int(start), int(end - 1));
            m_rows.remove(start, end - start);
            endRemoveRows();
            end = start;
        }
        // Insertions, front to back: m_rows is now a prefix-ordered subsequence of next.
        for (qsizetype row = 0; row < next.size();) {
            if (row < m_rows.size() && m_rows[row] == next[row]) {
                ++row;
                continue;
            }
            qsizetype end = row;
            // The run ends at the next server that was already listed.
            while (end < next.size() && !currentSet.contains(next[end]))
                ++end;
            beginInsertRows({}, int(row), int(end - 1));
            // Room is made with null entries and filled by the copy, all between the begin and end
            // insert signals.
            m_rows.insert(row, end - row, nullptr);
            std::copy(next.cbegin() + row, next.cbegin() + end, m_rows.begin() + row);
            endInsertRows();
            row = end;
        }
        // The row map is rebuilt once, after all moves, since each removal and insertion shifts
        // later rows.
        indexRows();
    }
    // runs is above zero whenever a row was added or removed; a pure reorder leaves the count as
    // it was.
    if (runs > 0)
        emit countChanged();
    // The selected server may have left or joined the list.
    selectionChanged();
}

void VisibleServersModel::indexRows()
{
    m_rowOf.clear();
    m_rowOf.reserve(m_rows.size());
    for (qsizetype row = 0; row < m_rows.size(); ++row)
        m_rowOf.insert(m_rows[row], int(row));
}

void VisibleServersModel::recordChanged(Record *record)
{
    switch (record->recordType()) {
    case RecordType::server:
        // A server's own change may alter its tags and its last connection, so both dependent
        // roles are refreshed.
        refreshRows({static_cast<Server *>(record)}, {SymbolRole, LastConnectedTextRole});
        break;
    case RecordType::tag:
        // A renamed tag changes the symbol of every server holding it.
        refreshRows(static_cast<Tag *>(record)->servers(), {SymbolRole});
        break;
    default:
        break;
    }
}

void VisibleServersModel::refreshRows(const QList<Server *> &servers, const QList<int> &roles)
{
    for (const Server *server : servers) {
        // Servers not listed, and null entries, have no row and are skipped.
        if (const auto row = m_rowOf.constFind(server); row != m_rowOf.cend())
            emit dataChanged(index(*row), index(*row), roles);
    }
}

void VisibleServersModel::selectionChanged()
{
    Server *previous = m_selected;
    m_selected = nullptr;
    if (m_store && !m_store->selectedServerID().isNull()) {
        // Matched by id against the rows, so a selected server outside the filter leaves
        // m_selected null.
        for (Server *server : std::as_const(m_rows)) {
            if (server->id() == m_store->selectedServerID()) {
                m_selected = server;
                break;
            }
        }
    }
    if (previous != m_selected)
        refreshRows({previous, m_selected.data()}, {SelectedRole});
    if (m_listsSelection != (m_selected != nullptr)) {
        m_listsSelection = m_selected != nullptr;
        emit listsSelectionChanged();
    }
}

int VisibleServersModel::rowOfSelection() const
{
    // -1 when nothing is selected or the selected server has no row.
    return m_selected ? m_rowOf.value(m_selected, -1) : -1;
}

int VisibleServersModel::moveSelection(int step)
{
    if (!m_store || m_rows.isEmpty())
        return -1;
    const int current = rowOfSelection();
    // With 5 rows, the selection on row 4 and step +1 the result clamps to row 4; with no listed
    // selection the step is ignored and row 0 is chosen.
    const int row = current < 0 ? 0 : std::clamp(current + step, 0, int(m_rows.size()) - 1);
    m_store->select(m_rows[row]);
    return row;
}

int VisibleServersModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant VisibleServersModel::data(const QModelIndex &index, int role) const
{
    // Rejects invalid indexes and child indexes of this flat list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    Server *server = m_rows[index.row()];
    switch (role) {
    case ServerRole:
        return QVariant::fromValue(server);
    case SymbolRole:
        return SidebarRules::serverSymbol(tagNames(*server));
    case LastConnectedTextRole:
        // Uses the clock's own time, so every row's text matches the last tick.
        return SidebarRules::lastConnectedText(server->lastConnectedAt(), MinuteClock::shared()->now());
    case SelectedRole:
        return server == m_selected;
    case Qt::DisplayRole:
        return server->name();
    default:
        return {};
    }
}

QHash<int, QByteArray> VisibleServersModel::roleNames() const
{
    return {{ServerRole, "server"},
            {SymbolRole, "symbol"},
            {LastConnectedTextRole, "lastConnectedText"},
            {SelectedRole, "selected"}};
}
