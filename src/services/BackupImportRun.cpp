#include "services/BackupImportRun.h"

#include "models/Server.h"
#include "models/ServerGroup.h"
#include "models/Tag.h"
#include "persistence/ModelContext.h"

namespace {

// The file's identifier when `used` does not hold it, a fresh one otherwise.
QUuid unusedIdentifier(const QUuid &wanted, const QSet<QUuid> &used)
{
    QUuid id = wanted;
    while (used.contains(id))
        id = QUuid::createUuid();
    return id;
}

// The same, taken.
QUuid claimIdentifier(const QUuid &wanted, QSet<QUuid> &used)
{
    const QUuid id = unusedIdentifier(wanted, used);
    used.insert(id);
    return id;
}

// Groups and tags of the document: reused when a record of the same name existed before the
// import, created otherwise. Returns the record each identifier of the file stands for.
template <typename R, typename DTO, typename Create>
QHash<QUuid, R *> assignByName(const QList<DTO> &dtos, const QList<R *> &existing, ModelContext &context,
                               Create create)
{
    QHash<QString, R *> byName;
    QSet<QUuid> ids;
    for (R *record : existing) {
        if (!byName.contains(record->name()))
            byName.insert(record->name(), record);
        ids.insert(record->id());
    }
    QHash<QUuid, R *> assigned;
    for (const DTO &dto : dtos) {
        R *record = byName.value(dto.name);
        if (!record) {
            record = create(dto, claimIdentifier(dto.id, ids));
            context.insert(record);
        }
        assigned.insert(dto.id, record);
    }
    return assigned;
}

// Groups and tags come from the first step; one deleted since (a save meanwhile) is left out.
Server *makeServer(const ServerDTO &dto, const QUuid &id, const QHash<QUuid, ServerGroup *> &groups,
                   const QHash<QUuid, Tag *> &tags, const ModelContext &context)
{
    auto *server = new Server;
    server->setId(id);
    server->setName(dto.name);
    server->setHost(dto.host);
    server->setDomain(dto.domain);
    server->setPort(dto.port);
    server->setUsername(dto.username);
    server->setEnvironment(fromRawValue<ServerEnvironment>(dto.environment));
    server->setAuthModeRaw(rawValue(fromRawValue<AuthMode>(dto.authMode)));
    server->setPrivateKeyPath(dto.privateKeyPath);
    server->setNotes(dto.notes);
    server->setOwner(dto.owner);
    server->setExpiryDate(dto.expiryDate);
    server->setOsVersion(dto.osVersion);
    server->setRegion(dto.region);
    server->setCreatedAt(dto.createdAt);
    server->setUpdatedAt(dto.updatedAt);
    server->setLastConnectedAt(dto.lastConnectedAt);
    server->setLastProbeAt(dto.lastProbeAt);
    server->setLastLatencyMs(dto.lastLatencyMs);
    if (ServerGroup *group = dto.groupID ? groups.value(*dto.groupID) : nullptr; context.isLive(group))
        server->setGroup(group);
    QList<Tag *> serverTags;
    for (const QUuid &tagId : dto.tagIDs) {
        if (Tag *tag = tags.value(tagId); context.isLive(tag))
            serverTags.append(tag);
    }
    server->setTags(serverTags);
    return server;
}

} // namespace

BackupImportRun::BackupImportRun(BackupDocument document, BackupService::ImportPlan plan,
                                 ModelContext &context)
    : m_document(std::move(document)), m_plan(std::move(plan)), m_context(&context)
{
    m_summary.skippedServers = m_plan.skippedServerNames.size();
}

BackupImportRun::~BackupImportRun()
{
    // A run dropped half way leaves nothing behind.
    if (m_begun && !m_finished && m_context)
        m_context->abortWrite();
}

Expected<bool, StoreError> BackupImportRun::step()
{
    if (m_failure)
        return Unexpected{*m_failure};
    if (m_finished)
        return true;
    if (!m_context)
        return failed(StoreError(StoreError::Kind::writeFailed));
    if (!m_begun) {
        if (auto begun = begin(); !begun)
            return failed(begun.error());
        return false;
    }
    if (m_nextServer < m_plan.newServers.size()) {
        if (auto added = addServers(); !added)
            return failed(added.error());
        return false;
    }
    if (m_nextSession < m_document.sessions.size()) {
        if (auto added = addSessions(); !added)
            return failed(added.error());
        return false;
    }
    // Every server is in, so each may name any other. Linked in the same call as the commit: a save
    // of the window between two steps would take the links out of the import's transaction.
    BackupService::linkJumpServers(m_plan.newServers, m_serverFor, m_serverNamed, m_document);
    if (auto committed = m_context->commitWrite(); !committed)
        return failed(committed.error());
    m_finished = true;
    return true;
}

Expected<bool, StoreError> BackupImportRun::failed(const StoreError &error)
{
    if (m_context)
        m_context->abortWrite();
    m_finished = true;
    m_failure = error;
    m_summary = {};
    return Unexpected{error};
}

// Names and identifiers are checked against the store under its write lock, with what other
// processes wrote until then: two imports of one file at once add its servers once.
Expected<void, StoreError> BackupImportRun::begin()
{
    m_begun = true;
    if (auto begun = m_context->beginWrite(); !begun)
        return begun;
    auto servers = m_context->fetch<Server>();
    if (!servers)
        return Unexpected{servers.error()};
    auto groups = m_context->fetch<ServerGroup>();
    if (!groups)
        return Unexpected{groups.error()};
    auto tags = m_context->fetch<Tag>();
    if (!tags)
        return Unexpected{tags.error()};
    // Servers and session records share one pool of identifiers, so that no record of the import
    // can take the identifier of any existing record. The servers' are kept here; the session
    // records' (millions) are the store's own index, asked per server and met per session row.
    m_usedIds.reserve(servers->size() + m_plan.newServers.size());
    for (Server *server : std::as_const(*servers)) {
        if (!m_serverNamed.contains(server->name()))
            m_serverNamed.insert(server->name(), server);
        m_names.insert(server->name());
        m_usedIds.insert(server->id());
    }
    m_groupFor = assignByName<ServerGroup>(
        m_document.groups, *groups, *m_context, [](const GroupDTO &dto, const QUuid &id) {
            return new ServerGroup(id, dto.name, dto.sortIndex, dto.colorHex);
        });
    m_tagFor = assignByName<Tag>(m_document.tags, *tags, *m_context,
                                 [](const TagDTO &dto, const QUuid &id) { return new Tag(id, dto.name); });

    return m_context->writeStep();
}

Expected<void, StoreError> BackupImportRun::addServers()
{
    for (qsizetype added = 0; m_nextServer < m_plan.newServers.size() && added < rowsPerStep; ++added) {
        const ServerDTO &dto = m_plan.newServers[m_nextServer++];
        // The store may have gained a server of this name since the plan was made, and a name the
        // import has just added is not added twice.
        if (m_names.contains(dto.name))
            continue;
        m_names.insert(dto.name);
        QUuid id = claimIdentifier(dto.id, m_usedIds);
        for (;;) {
            auto taken = m_context->isStoredSessionIdentifier(id);
            if (!taken)
                return Unexpected{taken.error()};
            if (!*taken)
                break;
            id = claimIdentifier(QUuid::createUuid(), m_usedIds);
        }
        Server *server = makeServer(dto, id, m_groupFor, m_tagFor, *m_context);
        m_context->insert(server);
        m_serverFor.insert(dto.id, server);
        m_serverNamed.insert(dto.name, server);
        ++m_summary.importedServers;
    }
    // The servers get their keys, which their records' rows refer to.
    return m_context->writeStep();
}

Expected<void, StoreError> BackupImportRun::addSessions()
{
    for (qsizetype written = 0; m_nextSession < m_document.sessions.size() && written < rowsPerStep;) {
        const SessionRecordDTO &dto = m_document.sessions[m_nextSession++];
        Server *server = m_serverFor.value(dto.serverID);
        if (!server)
            continue;
        // A session record's identifier already stored (or repeated by the file) is refused by
        // the store, and the row written again under a fresh one.
        for (QUuid id = unusedIdentifier(dto.id, m_usedIds);;
             id = unusedIdentifier(QUuid::createUuid(), m_usedIds)) {
            auto row = m_context->writeSessionRow(dto, id, server);
            if (!row)
                return Unexpected{row.error()};
            if (*row)
                break;
        }
        ++m_summary.importedSessions;
        ++written;
    }
    return {};
}
