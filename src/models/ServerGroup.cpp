/*
 * Implements the group record and its side of the link between servers and groups. Server calls
 * attachServer and detachServer to keep m_servers in step with Server::group, and the destructor
 * clears each member's group pointer.
 */
#include "models/ServerGroup.h"

#include "models/OptionalVariant.h"
#include "models/Server.h"

ServerGroup::ServerGroup() = default;

ServerGroup::ServerGroup(const QUuid &id, const QString &name, qint64 sortIndex,
                         const std::optional<QString> &colorHex)
    : m_name(name), m_sortIndex(sortIndex), m_colorHex(colorHex)
{
    setId(id);
}

ServerGroup::~ServerGroup()
{
    // This writes the friend field directly rather than calling Server::setGroup, so no detach
    // call reaches back into the list that is being walked.
    for (Server *server : std::as_const(m_servers))
        server->m_group = nullptr;
}

void ServerGroup::setName(const QString &name)
{
    update(m_name, name, &ServerGroup::nameChanged);
}

void ServerGroup::setSortIndex(qint64 sortIndex)
{
    update(m_sortIndex, sortIndex, &ServerGroup::sortIndexChanged);
}

void ServerGroup::setColorHex(const std::optional<QString> &colorHex)
{
    update(m_colorHex, colorHex, &ServerGroup::colorHexChanged);
}

QVariant ServerGroup::colorHexVariant() const
{
    return toVariant(m_colorHex);
}

void ServerGroup::attachServer(Server *server)
{
    // There is no duplicate check here; the caller must attach a server only once.
    m_servers.append(server);
    emit serversChanged();
}

void ServerGroup::detachServer(Server *server)
{
    // The signal is emitted only when something was removed, so detaching a server that is not a
    // member stays silent.
    if (m_servers.removeAll(server) > 0)
        emit serversChanged();
}
