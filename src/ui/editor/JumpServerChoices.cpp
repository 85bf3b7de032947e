/*
 * A list model for picking a jump server. Row 0 is always "不使用", and row n maps to m_rows[n-1].
 * Setting the context, the server or the query refreshes it. Each refresh fetches all servers by
 * creation time, keeps those Server::canJumpThrough allows, then narrows them by name. The
 * eligible count is taken before the name filter, so searchability does not change while the user
 * types.
 */
#include "ui/editor/JumpServerChoices.h"

#include "models/Server.h"
#include "persistence/ModelContext.h"

JumpServerChoices::JumpServerChoices(QObject *parent) : QAbstractListModel(parent)
{
}

QList<Server *> JumpServerChoices::eligible(const QList<Server *> &servers, const Server *server,
                                            const QString &query)
{
    const QString needle = query.trimmed();
    QList<Server *> found;
    for (Server *candidate : servers) {
        // A null server stands for one being added. An empty trimmed needle keeps every allowed
        // candidate.
        if (Server::canJumpThrough(server, candidate) &&
            (needle.isEmpty() || candidate->name().contains(needle, Qt::CaseInsensitive)))
            found.append(candidate);
    }
    return found;
}

void JumpServerChoices::setContext(ModelContext *context)
{
    if (m_context == context)
        return;
    m_context = context;
    emit contextChanged();
    refresh();
}

void JumpServerChoices::setServer(Server *server)
{
    if (m_server == server)
        return;
    m_server = server;
    emit serverChanged();
    refresh();
}

void JumpServerChoices::setQuery(const QString &query)
{
    if (m_query == query)
        return;
    m_query = query;
    emit queryChanged();
    refresh();
}

QList<Server *> JumpServerChoices::servers() const
{
    if (!m_context)
        return {};
    // A failed fetch gives an empty list.
    auto all = m_context->fetch<Server>({{}, SortKey{"createdAt", true}, {}});
    return all ? *all : QList<Server *>();
}

void JumpServerChoices::refresh()
{
    const QList<Server *> all = servers();
    // Filters once without a query to count the allowed servers, then once more by name only when
    // a query is present.
    const QList<Server *> allowed = eligible(all, m_server, {});
    const QList<Server *> shown =
        m_query.trimmed().isEmpty() ? allowed : eligible(allowed, m_server, m_query);
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(shown.size());
    for (Server *server : shown)
        m_rows.append(server);
    m_eligibleCount = allowed.size();
    // countChanged also notifies searchable, which reads the count set just before.
    endResetModel();
    emit countChanged();
}

int JumpServerChoices::rowOf(const QString &serverID) const
{
    // An empty id is the "不使用" row. A server hidden by the query, or not eligible, gives -1.
    if (serverID.isEmpty())
        return 0;
    const QUuid id(serverID);
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        // A deleted server leaves a null QPointer, which never matches.
        if (m_rows[i] && m_rows[i]->id() == id)
            return int(i) + 1;
    }
    return -1;
}

QString JumpServerChoices::serverIDAt(int row) const
{
    // Rows are offset by one for the leading entry. Row 0, out-of-range rows and deleted servers
    // all give "".
    if (row < 1 || row > m_rows.size() || !m_rows[row - 1])
        return {};
    return m_rows[row - 1]->id().toString(QUuid::WithoutBraces);
}

int JumpServerChoices::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant JumpServerChoices::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // The fixed first row has an empty id and detail, and "不使用" as its name.
    if (index.row() == 0) {
        switch (role) {
        case ServerIDRole:
        case DetailRole:
            return QString();
        case NameRole:
        case Qt::DisplayRole:
            return QStringLiteral("不使用");
        default:
            return {};
        }
    }
    const Server *server = m_rows.at(index.row() - 1);
    if (!server)
        return {};
    switch (role) {
    case ServerIDRole:
        return server->id().toString(QUuid::WithoutBraces);
    case NameRole:
    case Qt::DisplayRole:
        return server->name();
    case DetailRole:
        // The detail is the username, "@", then the host line.
        return server->username() + u'@' + server->hostLine();
    default:
        return {};
    }
}

QHash<int, QByteArray> JumpServerChoices::roleNames() const
{
    return {{ServerIDRole, "serverID"}, {NameRole, "name"}, {DetailRole, "detail"}};
}
