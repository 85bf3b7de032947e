/*
 * Tracks inserts, changes and deletes in m_pending until a save writes them in one transaction, or
 * a rollback gives stored records their file values again. insert(), remove() and
 * recordDidChange() add records to m_pending and set their tracking state. insertRelated() pulls
 * in related records that belong to no context, so a save names only records of this context.
 * commitPending() writes inserts parents first, then updates and jump hosts, then deletes children
 * first. On failure it rolls back the transaction and undoWrites() restores temporary keys; on
 * success deleted records are forgotten and the rest become clean.
 */
#include "persistence/ModelContext.h"

#include "models/Server.h"
#include "models/ServerGroup.h"
#include "models/SessionRecord.h"
#include "models/Tag.h"
#include "persistence/JumpServerLinks.h"
#include "persistence/ServerTagLinks.h"
#include "persistence/SqliteDatabase.h"
#include "persistence/SqliteStatement.h"
#include "persistence/Table.h"

#include <QLoggingCategory>
#include <QScopedValueRollback>

// The unit of work: inserts, changes and deletes are tracked until a save writes them in one
// transaction, or a rollback gives the records their stored state again.

Q_DECLARE_LOGGING_CATEGORY(lcModelContext)

namespace {

// Parents before children on insert, children before parents on delete.
constexpr std::array<RecordType, 4> insertOrder{RecordType::group, RecordType::tag, RecordType::server,
                                                RecordType::session};
constexpr std::array<RecordType, 4> deleteOrder{RecordType::session, RecordType::server, RecordType::tag,
                                                RecordType::group};

} // namespace

void ModelContext::insert(Record *record)
{
    // Null and already-held records are ignored; a record of another context is refused with a
    // warning.
    if (!record)
        return;
    if (record->m_tracking.context == this)
        return;
    if (record->m_tracking.context) {
        qCWarning(lcModelContext) << "record" << record->id() << "belongs to another context";
        return;
    }
    Extent &records = extent(record->recordType());
    // Temporary keys count up per type: the first insert of a type gets 2^62, the next 2^62+1.
    adopt(record, records.nextTemporaryKey++, false);
    m_pending.append(record);
    // The record already belongs to this context here, so a cycle such as server, group, server
    // ends when it reaches it again.
    insertRelated(record);
    // Related records inserted above are signalled before this one.
    emit recordInserted(record);
}

void ModelContext::insertRelated(Record *record)
{
    const auto insertIfDetached = [this](Record *related) {
        if (related && !related->m_tracking.context)
            insert(related);
    };
    switch (record->recordType()) {
    case RecordType::server: {
        auto *server = static_cast<Server *>(record);
        insertIfDetached(server->group());
        insertIfDetached(server->jumpServer());
        for (Tag *tag : server->tags())
            insertIfDetached(tag);
        // A server that never reached the file has no stored history to load: what it holds in
        // memory is all of it. Asking the store instead would make bulk inserts quadratic.
        if (!server->m_tracking.persisted)
            server->m_sessionsLoaded = true;
        for (SessionRecord *session : std::as_const(server->m_sessions))
            insertIfDetached(session);
        break;
    }
    case RecordType::group:
        for (Server *server : static_cast<ServerGroup *>(record)->servers())
            insertIfDetached(server);
        break;
    case RecordType::tag:
        for (Server *server : static_cast<Tag *>(record)->servers())
            insertIfDetached(server);
        break;
    case RecordType::session:
        insertIfDetached(static_cast<SessionRecord *>(record)->server());
        break;
    }
}

void ModelContext::remove(Record *record)
{
    // Records not live, including ones already removed, are ignored.
    if (!isLive(record))
        return;
    if (auto *server = qobject_cast<Server *>(record)) {
        // The history must be in memory to go with the server, and to come back on rollback.
        for (SessionRecord *session : server->sessions())
            remove(session);
    }
    // Must run while the state is still clean; inserted or changed records are already in
    // m_pending and are not added twice.
    markPending(record);
    record->m_tracking.state = Record::Tracking::deleted;
    detachRelations(record);
    emit recordRemoved(record);
}

void ModelContext::detachRelations(Record *record)
{
    switch (record->recordType()) {
    case RecordType::server: {
        auto *server = static_cast<Server *>(record);
        server->setGroup(nullptr);
        server->setTags({});
        server->setJumpServer(nullptr);
        // Servers that went through it connect directly from now on.
        for (Record *other : extent(RecordType::server).ordered) {
            if (static_cast<Server *>(other)->jumpServer() == server)
                static_cast<Server *>(other)->setJumpServer(nullptr);
        }
        break;
    }
    case RecordType::group:
        for (Server *server : static_cast<ServerGroup *>(record)->servers())
            server->setGroup(nullptr);
        break;
    case RecordType::tag:
        for (Server *server : static_cast<Tag *>(record)->servers())
            server->removeTag(static_cast<Tag *>(record));
        break;
    case RecordType::session:
        static_cast<SessionRecord *>(record)->setServer(nullptr);
        break;
    }
}

void ModelContext::markPending(Record *record)
{
    // Only clean records are added; any other state means the record is already pending.
    if (record->m_tracking.state == Record::Tracking::clean)
        m_pending.append(record);
}

void ModelContext::recordDidChange(Record &record)
{
    if (!isLive(&record))
        return;
    // During load, refresh or rollback the change is only signalled. An inserted record stays
    // inserted, so the save writes it as an insert.
    if (!m_restoring && record.m_tracking.state == Record::Tracking::clean) {
        m_pending.append(&record);
        record.m_tracking.state = Record::Tracking::changed;
    }
    emit recordChanged(&record);
}

void ModelContext::saveOrLog(const char *what)
{
    if (auto saved = save(); !saved)
        qCWarning(lcModelContext).noquote() << "cannot save" << what << "-" << saved.error().description();
}

Expected<void, StoreError> ModelContext::save()
{
    // The write in steps holds the store's lock: these changes wait for it to end, apart from it.
    if (m_writing) {
        // Held changes are written by writeHeld() once the write in steps ends; this call reports
        // success.
        m_held += std::exchange(m_pending, {});
        return {};
    }
    if (m_pending.isEmpty())
        return {};
    // IMMEDIATE takes SQLite's write lock at the start, so no other writer can get in before the
    // commit.
    if (auto begun = m_database.execute("BEGIN IMMEDIATE", StoreError::Kind::writeFailed); !begun)
        return begun;
    return commitPending();
}

Expected<void, StoreError> ModelContext::saveLocked(const std::function<Expected<void, StoreError>()> &change)
{
    // The check would see the open write's rows, which may yet go with it.
    if (m_writing)
        return Unexpected{StoreError(StoreError::Kind::importing)};
    if (auto begun = m_database.execute("BEGIN IMMEDIATE", StoreError::Kind::writeFailed); !begun)
        return begun;
    // Read inside the locked transaction, so change() sees everything committed before the lock.
    auto refreshed = refreshFromStore();
    // A failed refresh is handled like a failed change.
    auto changed = refreshed ? change() : Expected<void, StoreError>(Unexpected{refreshed.error()});
    if (!changed) {
        (void)m_database.execute("ROLLBACK", StoreError::Kind::writeFailed);
        return changed;
    }
    return commitPending();
}

Expected<void, StoreError> ModelContext::commitPending()
{
    // Relationships set after an insert may point at records no context holds yet.
    for (Record *record : QList<Record *>(m_pending)) {
        if (isLive(record))
            insertRelated(record);
    }
    // During a write in steps, earlier steps' keys stay listed so a failure can put them all back.
    if (!m_writing)
        m_rekeyed.clear();
    // Counts inserts per type to reserve room in byKey for their real keys. Example: 1000 pending
    // servers reserve 1000 more slots in the server hash.
    std::array<qsizetype, 4> inserts{};
    for (const Record *record : std::as_const(m_pending))
        inserts[std::size_t(record->recordType())] +=
            record->m_tracking.state == Record::Tracking::inserted ? 1 : 0;
    for (std::size_t type = 0; type < inserts.size(); ++type)
        m_extents[type].byKey.reserve(m_extents[type].byKey.size() + inserts[type]);
    // On failure the changes stay pending, so a later save tries again.
    if (auto written = writePending(); !written) {
        (void)m_database.execute("ROLLBACK", StoreError::Kind::writeFailed);
        undoWrites();
        return written;
    }
    if (auto committed = m_database.execute("COMMIT", StoreError::Kind::writeFailed); !committed) {
        (void)m_database.execute("ROLLBACK", StoreError::Kind::writeFailed);
        undoWrites();
        return committed;
    }
    m_rekeyed.clear();
    const QList<Record *> written = std::exchange(m_pending, {});
    for (Record *record : written) {
        // Deleted records leave the context; all others now match their rows.
        if (record->m_tracking.state == Record::Tracking::deleted) {
            forget(record);
        } else {
            record->m_tracking.state = Record::Tracking::clean;
            record->m_tracking.persisted = true;
        }
    }
    emit saved();
    return {};
}

void ModelContext::undoWrites()
{
    // The rows that got these keys are gone with the transaction.
    for (auto it = m_rekeyed.crbegin(); it != m_rekeyed.crend(); ++it)
        setKey(it->record, it->temporaryKey);
    m_rekeyed.clear();
    // Rows written by earlier steps went with the transaction: clean records rejoin m_pending as
    // inserts, and changed ones, already pending, become inserts.
    for (Record *record : std::as_const(m_stepWritten)) {
        record->m_tracking.persisted = false;
        if (record->m_tracking.state == Record::Tracking::clean) {
            record->m_tracking.state = Record::Tracking::inserted;
            m_pending.append(record);
        } else if (record->m_tracking.state == Record::Tracking::changed) {
            record->m_tracking.state = Record::Tracking::inserted;
        }
    }
    endWrite();
}

Expected<void, StoreError> ModelContext::writePending()
{
    // Inserts first, so updates and links can name the real keys of records inserted in this save.
    if (auto written = insertRows(m_pending); !written)
        return written;
    for (Record *record : std::as_const(m_pending)) {
        // Only changed records get an update; inserts were written above.
        if (record->m_tracking.state != Record::Tracking::changed)
            continue;
        const Table &table = Table::of(record->recordType());
        if (auto written = writeRow(table, record, RecordRows::Write::update); !written)
            return written;
        if (record->recordType() == RecordType::server) {
            // A changed server's links are replaced; an inserted server had none, so insertRows()
            // only adds.
            if (auto linked = writeServerTags(static_cast<Server *>(record), true); !linked)
                return linked;
        }
    }
    // After every insert, so a server can name a jump host inserted in the same save.
    if (auto linked = writeJumpServers(m_pending); !linked)
        return linked;
    for (RecordType type : deleteOrder) {
        const Table &table = Table::of(type);
        for (Record *record : std::as_const(m_pending)) {
            // A record deleted before it ever reached the file has no row to delete.
            if (record->recordType() == type && record->m_tracking.state == Record::Tracking::deleted &&
                record->m_tracking.persisted) {
                if (auto deleted = deleteRow(table, record); !deleted)
                    return deleted;
            }
        }
    }
    return {};
}

Expected<void, StoreError> ModelContext::insertRows(const QList<Record *> &records)
{
    for (RecordType type : insertOrder) {
        const Table &table = Table::of(type);
        for (Record *record : records) {
            // Only inserted records of the current type; insertOrder writes parents before
            // children.
            if (record->recordType() != type || record->m_tracking.state != Record::Tracking::inserted)
                continue;
            if (auto written = writeRow(table, record, RecordRows::Write::insert); !written)
                return written;
            if (type == RecordType::server) {
                if (auto linked = writeServerTags(static_cast<Server *>(record), false); !linked)
                    return linked;
            }
        }
    }
    return {};
}

Expected<void, StoreError> ModelContext::writeRow(const Table &table, Record *record, RecordRows::Write write)
{
    const bool isInsert = write == RecordRows::Write::insert;
    auto statement = m_database.prepare(isInsert ? table.insertSql() : table.updateSql());
    if (!statement)
        return Unexpected{statement.error()};
    RecordRows::bind(table, *record, *statement, write);
    if (!statement->run())
        return Unexpected{m_database.lastError(StoreError::Kind::writeFailed)};
    if (isInsert) {
        // The temporary key is kept before setKey() replaces it, so undoWrites() can put it back.
        m_rekeyed.append({record, record->storeKey()});
        // Example: a server with key 2^62 whose row gets id 42 is found under 42 from now on.
        setKey(record, m_database.lastInsertedRowId());
    }
    return {};
}

Expected<void, StoreError> ModelContext::writeServerTags(Server *server, bool replace)
{
    QList<qint64> tagKeys;
    // Tags inserted in the same save already have real keys, because insertOrder writes tags
    // before servers.
    for (const Tag *tag : server->tags())
        tagKeys.append(tag->storeKey());
    return ServerTagLinks::write(m_database, server->storeKey(), tagKeys, replace);
}

// After every insert of the save or step, so that a server can name one inserted with it.
Expected<void, StoreError> ModelContext::writeJumpServers(const QList<Record *> &records)
{
    for (Record *record : records) {
        if (record->recordType() != RecordType::server || !isLive(record))
            continue;
        Server *jump = static_cast<Server *>(record)->jumpServer();
        // A jump host that is not live is written as no link.
        const std::optional<qint64> jumpKey = isLive(jump) ? std::optional(jump->storeKey()) : std::nullopt;
        if (auto written = JumpServerLinks::write(m_database, record->storeKey(), jumpKey); !written)
            return written;
    }
    return {};
}

Expected<void, StoreError> ModelContext::deleteRow(const Table &table, Record *record)
{
    auto statement = m_database.prepare(table.deleteSql());
    if (!statement)
        return Unexpected{statement.error()};
    statement->bindInt64(1, record->storeKey());
    if (!statement->run())
        return Unexpected{m_database.lastError(StoreError::Kind::writeFailed)};
    return {};
}

Expected<void, StoreError> ModelContext::rollback()
{
    // Nothing pending: no record is touched and no signal is sent.
    if (m_pending.isEmpty())
        return {};
    const QList<Record *> touched = std::exchange(m_pending, {});
    // Set so the setters that reload() calls do not mark records pending again.
    QScopedValueRollback restoring(m_restoring, true);

    // Records that never reached the file leave the store.
    for (Record *record : touched) {
        if (record->m_tracking.persisted)
            continue;
        // Records already removed were signalled then; only live inserts are detached and
        // signalled here.
        if (record->m_tracking.state != Record::Tracking::deleted) {
            record->m_tracking.state = Record::Tracking::deleted;
            detachRelations(record);
            emit recordRemoved(record);
        }
        forget(record);
    }
    QList<Record *> revived;
    // Stored records become clean before any reload, and deleted ones become live again.
    for (Record *record : touched) {
        if (!record->m_tracking.persisted)
            continue;
        if (record->m_tracking.state == Record::Tracking::deleted)
            revived.append(record);
        record->m_tracking.state = Record::Tracking::clean;
    }
    // Everything else takes its stored values again, relationships included.
    std::optional<StoreError> firstError;
    for (Record *record : touched) {
        // Records forgotten above have no context and are skipped.
        if (record->m_tracking.context != this)
            continue;
        // Every record is reloaded even after a failure; only the first error is returned.
        if (auto reloaded = reload(record); !reloaded && !firstError)
            firstError = reloaded.error();
    }
    // Signalled after every reload, so receivers see stored values and relationships.
    for (Record *record : std::as_const(revived))
        emit recordInserted(record);
    if (firstError)
        return Unexpected{*firstError};
    return {};
}

Expected<void, StoreError> ModelContext::reload(Record *record)
{
    const Table &table = Table::of(record->recordType());
    auto statement = m_database.prepare(table.selectSql() + " WHERE pk = ?");
    if (!statement)
        return Unexpected{statement.error()};
    statement->bindInt64(1, record->storeKey());
    // No row, for example one another process deleted, gives readFailed.
    if (statement->step() != SqliteStatement::Step::row)
        return Unexpected{m_database.lastError(StoreError::Kind::readFailed)};
    RecordRows::read(table, *record, *statement, m_resolve);
    // Only servers have jump host and tag links.
    if (record->recordType() != RecordType::server)
        return {};

    auto jumpKey = JumpServerLinks::read(m_database, record->storeKey());
    if (!jumpKey)
        return Unexpected{jumpKey.error()};
    // No stored link, or a jump host this context does not hold, gives null.
    static_cast<Server *>(record)->setJumpServer(
        *jumpKey ? static_cast<Server *>(resolve(RecordType::server, **jumpKey)) : nullptr);

    auto tagLinks = ServerTagLinks::read(m_database, record->storeKey());
    if (!tagLinks)
        return Unexpected{tagLinks.error()};
    // The links come from one server only, so tagsOf() finds them all in one run.
    static_cast<Server *>(record)->setTags(tagsOf(record->storeKey(), *tagLinks));
    return {};
}
