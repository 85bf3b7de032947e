/*
 * Keeps a tag's server list and each server's tag list in step. Server calls the friend attach and
 * detach methods, and the tag removes itself from every server when it is destroyed.
 */
#include "models/Tag.h"

#include "models/Server.h"

Tag::Tag() = default;

Tag::Tag(const QUuid &id, const QString &name) : m_name(name)
{
    setId(id);
}

Tag::~Tag()
{
    // Without this, each server would keep a pointer to the destroyed tag.
    for (Server *server : std::as_const(m_servers))
        server->m_tags.removeAll(this);
}

void Tag::setName(const QString &name)
{
    // When update reports no change, neither this signal nor the servers' signals fire.
    if (!update(m_name, name, &Tag::nameChanged))
        return;
    // The text of every server that carries the tag changed with it.
    for (Server *server : std::as_const(m_servers))
        emit server->tagsChanged();
}

void Tag::attachServer(Server *server)
{
    m_servers.append(server);
    emit serversChanged();
}

void Tag::detachServer(Server *server)
{
    if (m_servers.removeAll(server) > 0)
        emit serversChanged();
}
