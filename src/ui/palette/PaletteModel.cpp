/*
 * Lists the servers that match the palette's query as a single-role list model and keeps a
 * highlighted row for keyboard choice. Any change signalled by the LiveQuery marks the cached
 * ranking candidates stale. recompute() rebuilds them only then, ranks them against the query
 * through PaletteRanking and resets the model only when the result list differs. Choosing a row
 * clears the store's filters, selects the server and closes the palette; the new-window variant
 * also opens a terminal window for it.
 */
#include "ui/palette/PaletteModel.h"

#include "app/AppStore.h"
#include "models/Server.h"
#include "persistence/LiveQuery.h"
#include "ui/terminal/TerminalWindows.h"

PaletteModel::PaletteModel(QObject *parent) : QAbstractListModel(parent)
{
}

void PaletteModel::setServers(LiveQuery *servers)
{
    if (m_servers == servers)
        return;
    // The old source's connections are dropped first, so it no longer triggers recomputes here.
    if (m_servers)
        disconnect(m_servers, nullptr, this, nullptr);
    m_servers = servers;
    if (servers) {
        connect(servers, &QAbstractItemModel::rowsInserted, this, &PaletteModel::serversDidChange);
        connect(servers, &QAbstractItemModel::rowsRemoved, this, &PaletteModel::serversDidChange);
        connect(servers, &QAbstractItemModel::rowsMoved, this, &PaletteModel::serversDidChange);
        connect(servers, &QAbstractItemModel::modelReset, this, &PaletteModel::serversDidChange);
        connect(servers, &QAbstractItemModel::dataChanged, this, &PaletteModel::serversDidChange);
    }
    emit serversChanged();
    // Called directly so the results follow the new source even though no row signal has fired.
    serversDidChange();
}

void PaletteModel::setQuery(const QString &query)
{
    if (m_query == query)
        return;
    m_query = query;
    emit queryChanged();
    recompute();
    // A new query always puts the highlight back on the first row.
    setHighlighted(0);
}

void PaletteModel::serversDidChange()
{
    m_candidatesStale = true;
    recompute();
}

void PaletteModel::recompute()
{
    // Candidates are rebuilt only after the servers change; a query change reuses them.
    if (m_candidatesStale) {
        m_candidates.clear();
        if (m_servers) {
            m_candidates.reserve(m_servers->records().size());
            for (Record *record : m_servers->records())
                m_candidates.append(PaletteRanking::Candidate(static_cast<Server *>(record), m_collator));
        }
        m_candidatesStale = false;
    }
    const QList<Server *> results = PaletteRanking::results(m_candidates, m_query);
    // Equal results skip the reset, so the view keeps its state.
    if (results == m_results)
        return;
    const int before = count();
    beginResetModel();
    m_results = results;
    endResetModel();
    if (before != count())
        emit countChanged();
    // With 3 results and the highlight at 5, it moves to 2; with no results it moves to 0, which
    // chooseHighlighted then ignores.
    if (m_highlighted >= count())
        setHighlighted(std::max(0, count() - 1));
}

void PaletteModel::setHighlighted(int row)
{
    if (m_highlighted == row)
        return;
    m_highlighted = row;
    emit highlightedChanged();
}

void PaletteModel::move(int delta)
{
    if (m_results.isEmpty())
        return;
    // Clamped, not wrapped: with 4 results, the highlight at 3 and a delta of +1 it stays at 3.
    setHighlighted(std::clamp(m_highlighted + delta, 0, count() - 1));
}

void PaletteModel::chooseHighlighted()
{
    if (m_highlighted < count())
        choose(m_highlighted);
}

void PaletteModel::choose(int row)
{
    if (row < 0 || row >= count() || !m_store)
        return;
    Server *server = m_results[row];
    m_store->clearFilters();
    m_store->select(server);
    m_store->setPalettePresented(false);
}

void PaletteModel::chooseHighlightedInNewWindow()
{
    // Unlike chooseHighlighted, this does nothing at all, not even the selection, when there are
    // no terminal windows.
    if (m_highlighted >= count() || !m_terminalWindows)
        return;
    Server *server = m_results[m_highlighted];
    choose(m_highlighted);
    m_terminalWindows->open(server);
}

void PaletteModel::close()
{
    if (m_store)
        m_store->setPalettePresented(false);
}

int PaletteModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant PaletteModel::data(const QModelIndex &index, int role) const
{
    // Only the server role answers; the row's Server is returned as a QObject pointer.
    if (role != ServerRole || !index.isValid() || index.row() >= count())
        return {};
    return QVariant::fromValue(static_cast<QObject *>(m_results[index.row()]));
}

QHash<int, QByteArray> PaletteModel::roleNames() const
{
    return {{ServerRole, "server"}};
}
