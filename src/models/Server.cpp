/*
 * Holds one server's properties and keeps its links to groups, tags, sessions and jump hosts
 * consistent. Setters go through Record::update(), which signals and reports to the context only
 * on a real change. Setters whose field feeds hostLine() or sshCommand() also emit those derived
 * signals. Notes and session history are fetched from the context on first request and then
 * cached. setGroup and setTags call attach or detach on the other side, and the destructor drops
 * whatever links remain.
 */
#include "models/Server.h"

#include "models/Clock.h"
#include "models/OptionalVariant.h"
#include "models/ProxyCommand.h"
#include "models/RecordContext.h"
#include "models/ServerGroup.h"
#include "models/SessionRecord.h"
#include "models/ShellWord.h"
#include "models/Tag.h"
#include "models/TildeExpansion.h"

#include <QStringList>

// A new server starts as a development server using the key agent, with its created and updated
// times both set from the clock.
Server::Server()
    : m_environmentRaw(rawValue(ServerEnvironment::development)), m_authModeRaw(rawValue(AuthMode::keyAgent)),
      m_createdAt(Clock::current().now()), m_updatedAt(m_createdAt)
{
}

Server::~Server()
{
    // A server is destroyed only after it left its store; drop the inverse links that remain.
    if (m_group)
        m_group->detachServer(this);
    for (Tag *tag : std::as_const(m_tags))
        tag->detachServer(this);
    for (SessionRecord *session : std::as_const(m_sessions))
        session->m_server = nullptr;
}

void Server::setName(const QString &name)
{
    update(m_name, name, &Server::nameChanged);
}

void Server::setHost(const QString &host)
{
    // Host and port appear in both hostLine() and sshCommand(), so their setters emit both
    // signals; the username appears only in sshCommand().
    if (update(m_host, host, &Server::hostChanged)) {
        emit hostLineChanged();
        emit sshCommandChanged();
    }
}

void Server::setDomain(const QString &domain)
{
    update(m_domain, domain, &Server::domainChanged);
}

void Server::setPort(qint64 port)
{
    if (update(m_port, port, &Server::portChanged)) {
        emit hostLineChanged();
        emit sshCommandChanged();
    }
}

void Server::setUsername(const QString &username)
{
    if (update(m_username, username, &Server::usernameChanged))
        emit sshCommandChanged();
}

void Server::setEnvironmentRaw(const QString &raw)
{
    update(m_environmentRaw, raw, &Server::environmentRawChanged);
}

void Server::setAuthModeRaw(const QString &raw)
{
    update(m_authModeRaw, raw, &Server::authModeRawChanged);
}

void Server::setPrivateKeyPath(const std::optional<QString> &path)
{
    if (update(m_privateKeyPath, path, &Server::privateKeyPathChanged))
        emit sshCommandChanged();
}

QString Server::notes() const
{
    // A server that left its store has no note to read any more.
    if (!m_notesHeld && context()) {
        // The note is read from the store once and cached. When the store cannot read it, nothing
        // is cached and the next call tries again. Because this method is const, the cache fields
        // it assigns must be mutable.
        if (auto stored = context()->storedNotes(*this)) {
            m_notes = *stored;
            m_notesHeld = true;
        }
    }
    return m_notes;
}

void Server::setNotes(const QString &notes)
{
    // Compared with the stored note, not with one never read.
    (void)this->notes();
    // The note is marked held even if the read above failed, so the new text stays in memory and
    // later reads do not replace it from the store.
    m_notesHeld = true;
    update(m_notes, notes, &Server::notesChanged);
}

QString Server::notesWithoutKeeping() const
{
    // Unlike notes(), this reads the store without caching, so m_notesHeld stays false. A failed
    // read gives an empty string.
    if (m_notesHeld || !context())
        return m_notes;
    return context()->storedNotes(*this).value_or(QString());
}

std::optional<QString> Server::heldNotes() const
{
    // nullopt means the note was never read or set, which is distinct from an empty note.
    return m_notesHeld ? std::optional(m_notes) : std::nullopt;
}

void Server::notesStored()
{
    // A server being read in from its row (it belongs to no store yet): the note stays there.
    if (!context()) {
        m_notes = QString();
        m_notesHeld = false;
        return;
    }
    // Only a cached note is refreshed; an unread one is left to be read on demand. update()
    // signals only if the stored text differs from the cached one.
    if (!m_notesHeld)
        return;
    if (auto stored = context()->storedNotes(*this))
        update(m_notes, *stored, &Server::notesChanged);
}

void Server::setOwner(const QString &owner)
{
    update(m_owner, owner, &Server::ownerChanged);
}

void Server::setExpiryDate(const std::optional<QDateTime> &date)
{
    update(m_expiryDate, date, &Server::expiryDateChanged);
}

void Server::setOsVersion(const QString &osVersion)
{
    update(m_osVersion, osVersion, &Server::osVersionChanged);
}

void Server::setRegion(const QString &region)
{
    update(m_region, region, &Server::regionChanged);
}

void Server::setCreatedAt(const QDateTime &at)
{
    update(m_createdAt, at, &Server::createdAtChanged);
}

void Server::setUpdatedAt(const QDateTime &at)
{
    update(m_updatedAt, at, &Server::updatedAtChanged);
}

void Server::setLastConnectedAt(const std::optional<QDateTime> &at)
{
    update(m_lastConnectedAt, at, &Server::lastConnectedAtChanged);
}

void Server::setLastProbeAt(const std::optional<QDateTime> &at)
{
    setLastProbeStandIn(nullptr);
    if (update(m_lastProbeAt, at, &Server::lastProbeAtChanged))
        emit reachabilityChanged();
}

void Server::setLastProbeStandIn(Server *hop)
{
    if (m_lastProbeStandIn == hop)
        return;
    disconnect(m_standInRenamed);
    m_lastProbeStandIn = hop;
    if (hop)
        m_standInRenamed = connect(hop, &Server::nameChanged, this, &Server::probeRouteChanged);
    emit probeRouteChanged();
}

void Server::setLastLatencyMs(const std::optional<qint64> &latencyMs)
{
    if (update(m_lastLatencyMs, latencyMs, &Server::lastLatencyMsChanged))
        emit reachabilityChanged();
}

void Server::setGroup(ServerGroup *group)
{
    // Without this guard the same group would be detached and reattached, emitting a signal and
    // reporting a change for nothing.
    if (m_group == group)
        return;
    if (m_group)
        m_group->detachServer(this);
    m_group = group;
    if (m_group)
        m_group->attachServer(this);
    emit groupChanged();
    didChange();
}

void Server::setJumpServer(Server *server)
{
    if (m_jumpServer == server)
        return;
    m_jumpServer = server;
    emit jumpServerChanged();
    emit sshCommandChanged();
    didChange();
}

QList<Server *> Server::jumpChain() const
{
    QList<Server *> chain;
    // Walks the jump servers outward and prepends each one, so the chain starts with the first hop
    // and ends with this server's own jump host. Example: if A jumps via B and B via C, A's chain
    // is [C, B]. A loop back to this server or to a hop already seen ends the walk quietly, and
    // the chain never exceeds maxJumpHops.
    for (Server *hop = m_jumpServer; hop && hop != this && !chain.contains(hop); hop = hop->m_jumpServer) {
        if (chain.size() == maxJumpHops)
            break;
        chain.prepend(hop);
    }
    return chain;
}

bool Server::canJumpThrough(const Server *server, const Server *candidate)
{
    // A null candidate, meaning no jump host, is always allowed.
    if (!candidate)
        return true;
    qsizetype hops = 0;
    QList<const Server *> seen;
    for (const Server *hop = candidate; hop; hop = hop->m_jumpServer) {
        // Refuses when the path from candidate reaches server itself, revisits a hop, or runs past
        // maxJumpHops. With a null server, only loops and length are checked.
        if ((server && hop == server) || seen.contains(hop) || ++hops > maxJumpHops)
            return false;
        seen.append(hop);
    }
    return true;
}

void Server::setTags(const QList<Tag *> &tags)
{
    // Null entries and duplicates are dropped, keeping first-seen order. The comparison below is
    // order-sensitive, so a mere reordering still counts as a change.
    QList<Tag *> unique;
    unique.reserve(tags.size());
    for (Tag *tag : tags) {
        if (tag && !unique.contains(tag))
            unique.append(tag);
    }
    if (unique == m_tags)
        return;
    // Only tags that leave or join receive detach or attach calls; a tag present in both lists is
    // not told anything.
    for (Tag *tag : std::as_const(m_tags)) {
        if (!unique.contains(tag))
            tag->detachServer(this);
    }
    for (Tag *tag : std::as_const(unique)) {
        if (!m_tags.contains(tag))
            tag->attachServer(this);
    }
    m_tags = unique;
    emit tagsChanged();
    didChange();
}

void Server::addTag(Tag *tag)
{
    if (!tag || m_tags.contains(tag))
        return;
    // setTags does the linking and signalling; addTag and removeTag only build the new list.
    setTags(m_tags + QList<Tag *>{tag});
}

void Server::removeTag(Tag *tag)
{
    if (!m_tags.contains(tag))
        return;
    QList<Tag *> remaining = m_tags;
    remaining.removeAll(tag);
    setTags(remaining);
}

QList<SessionRecord *> Server::sessions() const
{
    if (!m_sessionsLoaded && context()) {
        // The flag is set before asking the context. Sessions already attached are kept, loaded
        // ones are added only if missing, and the first load emits no sessionsChanged.
        m_sessionsLoaded = true;
        const QList<SessionRecord *> loaded = context()->sessionsOf(*this);
        for (SessionRecord *session : loaded) {
            if (!m_sessions.contains(session))
                m_sessions.append(session);
        }
    }
    return m_sessions;
}

void Server::attachSession(SessionRecord *session)
{
    if (!m_sessionsLoaded && context())
        return; // loading the history later will find it
    if (m_sessions.contains(session))
        return;
    m_sessions.append(session);
    emit sessionsChanged();
}

void Server::detachSession(SessionRecord *session)
{
    // removeAll drops every copy, and the signal fires only when something was actually removed.
    if (m_sessions.removeAll(session) > 0)
        emit sessionsChanged();
}

ServerEnvironment Server::environment() const
{
    return fromRawValue<ServerEnvironment>(m_environmentRaw);
}

void Server::setEnvironment(ServerEnvironment environment)
{
    setEnvironmentRaw(rawValue(environment));
}

AuthMode Server::authMode() const
{
    return fromRawValue<AuthMode>(m_authModeRaw);
}

QString Server::keyringAccount(const QUuid &serverId)
{
    // The account is the identifier without braces, in upper case, which matches the text
    // appendUuid writes to a backup.
    return serverId.toString(QUuid::WithoutBraces).toUpper();
}

QString Server::hostLine() const
{
    // The default port is left out, so only a server on another port shows ":" and the number, for
    // example "host:2222".
    if (m_port == defaultPort)
        return m_host;
    return m_host + QLatin1Char(':') + QString::number(m_port);
}

ConnectionState Server::connectionState() const
{
    return ::connectionState(m_lastProbeAt, m_lastLatencyMs);
}

QString Server::connectionStateName() const
{
    return ::name(connectionState());
}

QString Server::latencyText() const
{
    if (!m_lastProbeAt)
        return QStringLiteral("未检测");
    if (!m_lastLatencyMs)
        return QStringLiteral("不可达");
    return QString::number(*m_lastLatencyMs) + QStringLiteral(" ms");
}

QString Server::probeRouteText() const
{
    if (!m_lastProbeStandIn)
        return {};
    return QStringLiteral("经由 ") + m_lastProbeStandIn->name() + QStringLiteral(" 检测");
}

QString Server::sshCommand() const
{
    QStringList words{QStringLiteral("ssh"), QStringLiteral("-p"), QString::number(m_port)};
    // An empty key path is treated like none, so no bare -i is written.
    if (m_privateKeyPath && !m_privateKeyPath->isEmpty())
        words << QStringLiteral("-i") << ShellWord::quoted(expandTilde(*m_privateKeyPath));
    if (const QList<Server *> chain = jumpChain(); !chain.isEmpty()) {
        // The whole option, nested ProxyCommand included, is quoted once more for the shell the
        // user pastes it into.
        words << QStringLiteral("-o")
              << ShellWord::quoted(QStringLiteral("ProxyCommand=") + ProxyCommand::forCopy(chain, *this));
    }
    const QString destination = m_username + QLatin1Char('@') + m_host;
    // A destination starting with "-" would be read by ssh as an option, so "--" ends option
    // parsing first.
    if (destination.startsWith(QLatin1Char('-')))
        words << QStringLiteral("--");
    words << ShellWord::quoted(destination);
    return words.join(QLatin1Char(' '));
}

QVariant Server::privateKeyPathVariant() const
{
    return toVariant(m_privateKeyPath);
}

QVariant Server::expiryDateVariant() const
{
    return toVariant(m_expiryDate);
}

QVariant Server::lastConnectedAtVariant() const
{
    return toVariant(m_lastConnectedAt);
}

QVariant Server::lastProbeAtVariant() const
{
    return toVariant(m_lastProbeAt);
}

QVariant Server::lastLatencyMsVariant() const
{
    return toVariant(m_lastLatencyMs);
}
