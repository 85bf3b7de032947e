/*
 * Produces the jump-host route texts for a server and keeps them current. setServer rewires signal
 * connections to the server and to each hop of its chain, and a change there emits routeChanged so
 * QML re-reads text and chainText. The connections are kept in a list so they can be dropped
 * before each rewiring and on destruction.
 */
#include "ui/detail/JumpRoute.h"

#include "models/Server.h"

#include <QStringList>

JumpRoute::JumpRoute(QObject *parent) : QObject(parent)
{
}

JumpRoute::~JumpRoute()
{
    disconnectAll();
}

QString JumpRoute::text(const Server *server)
{
    if (!server || !server->jumpServer())
        return {};
    return QStringLiteral("经由 ") + server->jumpServer()->name();
}

QString JumpRoute::chainText(const Server *server)
{
    if (!server)
        return {};
    QStringList names;
    for (const Server *hop : server->jumpChain())
        names.append(hop->name());
    // The hops appear in the order jumpChain returns them, and the result is empty when the chain
    // is.
    return names.isEmpty() ? QString() : QStringLiteral("经由 ") + names.join(QStringLiteral(" → "));
}

void JumpRoute::setServer(Server *server)
{
    if (m_server == server)
        return;
    m_server = server;
    emit serverChanged();
    follow();
}

void JumpRoute::disconnectAll()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        QObject::disconnect(connection);
    m_connections.clear();
}

void JumpRoute::follow()
{
    disconnectAll();
    if (m_server) {
        QList<Server *> watched = m_server->jumpChain();
        watched.append(m_server);
        for (Server *server : std::as_const(watched)) {
            // A change of a hop's own jump host reshapes the chain; a rename changes a name in it.
            m_connections.append(connect(server, &Server::jumpServerChanged, this, &JumpRoute::follow));
            m_connections.append(connect(server, &Server::nameChanged, this, &JumpRoute::routeChanged));
            // Queued, so follow runs only after the destruction has finished.
            m_connections.append(
                connect(server, &QObject::destroyed, this, &JumpRoute::follow, Qt::QueuedConnection));
        }
    }
    emit routeChanged();
}
