/*
 * Turns a server into the texts and flags the detail view shows, each one recomputed on every read
 * from the current server, its group, the jump route and the shared minute clock. setServer moves
 * every change connection from the old server to the new one, hands the server to the route,
 * follows its group, and then emits every notify signal so bound views read again. Minute ticks
 * re-emit the last-connection and expiry signals so relative wording stays current without any
 * stored text. With no server, most getters return an empty string or their fallback text.
 */
#include "ui/detail/ServerDetailModel.h"

#include "models/Server.h"
#include "models/ServerGroup.h"
#include "models/SessionRecord.h"
#include "ui/components/MinuteClock.h"
#include "ui/detail/DetailFormat.h"

#include <algorithm>

namespace {

// Maps an empty value to "—". Domain, region and OS version all pass through it, so a missing
// server and a blank field look the same.
QString orDash(const QString &value)
{
    return value.isEmpty() ? QStringLiteral("—") : value;
}

} // namespace

// These connections last as long as the model and do not depend on the server. Each one forwards a
// signal to a notify signal.
ServerDetailModel::ServerDetailModel(QObject *parent) : QObject(parent)
{
    // The relative texts turn with the minute, midnight included.
    connect(MinuteClock::shared(), &MinuteClock::ticked, this, &ServerDetailModel::lastConnectionChanged);
    connect(MinuteClock::shared(), &MinuteClock::ticked, this, &ServerDetailModel::expiryChanged);
    connect(&m_route, &JumpRoute::routeChanged, this, &ServerDetailModel::routeChanged);
}

void ServerDetailModel::setServer(Server *server)
{
    // Setting the same server again returns early, so it does not re-emit every signal.
    if (m_server == server)
        return;
    // Drops every connection from the old server to this model, so a change on a server that is no
    // longer shown raises no signal here.
    if (m_server)
        m_server->disconnect(this);
    m_server = server;
    if (server) {
        connect(server, &Server::lastConnectedAtChanged, this, &ServerDetailModel::lastConnectionChanged);
        connect(server, &Server::reachabilityChanged, this, &ServerDetailModel::reachabilityChanged);
        connect(server, &Server::authModeRawChanged, this, &ServerDetailModel::authModeChanged);
        connect(server, &Server::ownerChanged, this, &ServerDetailModel::ownerChanged);
        connect(server, &Server::domainChanged, this, &ServerDetailModel::domainChanged);
        connect(server, &Server::regionChanged, this, &ServerDetailModel::regionChanged);
        connect(server, &Server::osVersionChanged, this, &ServerDetailModel::osVersionChanged);
        // A group change goes to followGroup rather than straight to groupChanged, because the
        // rename connection has to move to the new group.
        connect(server, &Server::groupChanged, this, &ServerDetailModel::followGroup);
        connect(server, &Server::expiryDateChanged, this, &ServerDetailModel::expiryChanged);
        connect(server, &Server::privateKeyPathChanged, this, &ServerDetailModel::keyPathChanged);
        connect(server, &Server::notesChanged, this, &ServerDetailModel::notesChanged);
        connect(server, &Server::sessionsChanged, this, &ServerDetailModel::sessionsChanged);
    }
    // The route gets the server before emitAll, so the routeChanged emitted there reads the new
    // chain.
    m_route.setServer(server);
    // followGroup emits groupChanged itself, which is why emitAll leaves that signal out.
    followGroup();
    emit serverChanged();
    emitAll();
}

void ServerDetailModel::followGroup()
{
    // Runs both from setServer and on the server's groupChanged, so the old group's rename
    // connection is always removed first.
    if (m_group)
        m_group->disconnect(this);
    // With no server there is no group, and groupText then falls back to "未分组".
    m_group = m_server ? m_server->group() : nullptr;
    if (m_group)
        connect(m_group, &ServerGroup::nameChanged, this, &ServerDetailModel::groupChanged);
    emit groupChanged();
}

void ServerDetailModel::emitAll()
{
    // Every notify signal except serverChanged and groupChanged, which setServer and followGroup
    // emit on their own.
    emit lastConnectionChanged();
    emit routeChanged();
    emit reachabilityChanged();
    emit authModeChanged();
    emit ownerChanged();
    emit domainChanged();
    emit regionChanged();
    emit osVersionChanged();
    emit expiryChanged();
    emit keyPathChanged();
    emit notesChanged();
    emit sessionsChanged();
}

QString ServerDetailModel::lastConnectionLine() const
{
    // The header line and the grid text differ only in the final flag, true here and false below.
    // Both use the clock's now, so each minute tick can change the wording.
    return m_server ? DetailFormat::lastConnectionText(m_server->lastConnectedAt(),
                                                       MinuteClock::shared()->now(), true)
                    : QString();
}

QString ServerDetailModel::lastConnectionText() const
{
    return m_server ? DetailFormat::lastConnectionText(m_server->lastConnectedAt(),
                                                       MinuteClock::shared()->now(), false)
                    : QString();
}

QString ServerDetailModel::stateText() const
{
    return m_server ? label(m_server->connectionState()) : QString();
}

bool ServerDetailModel::stateKnown() const
{
    // Both flags are false with no server. stateKnown is true for any state other than unknown,
    // while probedWithoutAnswer is true only for offline.
    return m_server && m_server->connectionState() != ConnectionState::unknown;
}

bool ServerDetailModel::probedWithoutAnswer() const
{
    return m_server && m_server->connectionState() == ConnectionState::offline;
}

QString ServerDetailModel::authModeText() const
{
    return m_server ? label(m_server->authMode()) : QString();
}

QString ServerDetailModel::ownerText() const
{
    // Goes through hasOwner, so a missing server and an empty owner both give "未指定".
    return hasOwner() ? m_server->owner() : QStringLiteral("未指定");
}

bool ServerDetailModel::hasOwner() const
{
    return m_server && !m_server->owner().isEmpty();
}

QString ServerDetailModel::domainText() const
{
    return orDash(m_server ? m_server->domain() : QString());
}

QString ServerDetailModel::regionText() const
{
    return orDash(m_server ? m_server->region() : QString());
}

QString ServerDetailModel::osVersionText() const
{
    return orDash(m_server ? m_server->osVersion() : QString());
}

QString ServerDetailModel::systemText() const
{
    // Same source as osVersionText, but the fallback is "系统未知" instead of "—".
    return m_server && !m_server->osVersion().isEmpty() ? m_server->osVersion() : QStringLiteral("系统未知");
}

QString ServerDetailModel::groupText() const
{
    // Reads the followed group, not server->group(). The QPointer becomes null if the group is
    // destroyed, and the text then falls back.
    return m_group ? m_group->name() : QStringLiteral("未分组");
}

QString ServerDetailModel::expiryText() const
{
    return m_server ? DetailFormat::expiryText(m_server->expiryDate(),
                                               MinuteClock::shared()->now().toLocalTime().date())
                    : QString();
}

bool ServerDetailModel::expired() const
{
    // False without a server or without an expiry date. Both sides are compared as local dates, so
    // the flag flips at local midnight, which the minute tick then reports.
    return m_server && m_server->expiryDate() &&
           DetailFormat::isExpired(m_server->expiryDate()->toLocalTime().date(),
                                   MinuteClock::shared()->now().toLocalTime().date());
}

QString ServerDetailModel::keyPath() const
{
    // A key path that was never set reads as an empty string.
    return m_server ? m_server->privateKeyPath().value_or(QString()) : QString();
}

bool ServerDetailModel::hasNotes() const
{
    // Stops at the first visible character: a note may be megabytes long.
    const QString notes = m_server ? m_server->notes() : QString();
    return std::any_of(notes.cbegin(), notes.cend(), [](QChar character) { return !character.isSpace(); });
}

QList<SessionRecord *> ServerDetailModel::recentSessions() const
{
    // Capped at recentSessionCount (4) for the card. sessions() passes -1 for the full sheet list.
    return m_server ? DetailFormat::newestFirst(m_server->sessions(), recentSessionCount)
                    : QList<SessionRecord *>();
}

QList<SessionRecord *> ServerDetailModel::sessions() const
{
    return m_server ? DetailFormat::newestFirst(m_server->sessions(), -1) : QList<SessionRecord *>();
}
