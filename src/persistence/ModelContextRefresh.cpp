#include "persistence/ModelContext.h"

#include "models/Server.h"
#include "models/SessionRecord.h"
#include "models/Tag.h"
#include "persistence/JumpServerLinks.h"
#include "persistence/RecordRows.h"
#include "persistence/ServerTagLinks.h"
#include "persistence/SqliteDatabase.h"
#include "persistence/SqliteStatement.h"
#include "persistence/Table.h"

#include <QLoggingCategory>
#include <QScopedValueRollback>
#include <QSet>
#include <QTimer>

#include <algorithm>

// Following the store file when another process writes it: what it changed is read again, with the
// same signals as changes made here. A load reads the relationships the same way.

Q_DECLARE_LOGGING_CATEGORY(lcModelContext)

void ModelContext::watchStore(int intervalMs)
{
    // The timer is created once; later calls only restart it with the new interval.
    if (!m_storeWatch) {
        m_storeWatch = new QTimer(this);
        connect(m_storeWatch, &QTimer::timeout, this, [this] {
            // A failed refresh is logged; the timer keeps running and tries again on its next
            // timeout.
            if (auto refreshed = refreshFromStore(); !refreshed)
                qCWarning(lcModelContext)
                    << "cannot read changes of another process:" << refreshed.error().description();
        });
    }
    m_storeWatch->start(intervalMs);
}

Expected<bool, StoreError> ModelContext::refreshFromStore()
{
    auto version = dataVersion();
    if (!version)
        return Unexpected{version.error()};
    // Unchanged version: nothing is read and false is returned.
    if (*version == m_dataVersion)
        return false;
    m_dataVersion = *version;
    // Marks the pass as restoring, so setters called by the reads do not mark records as pending.
    QScopedValueRollback restoring(m_restoring, true);
    for (RecordType type : {RecordType::group, RecordType::tag, RecordType::server}) {
        if (auto refreshed = refreshType(type); !refreshed)
            return Unexpected{refreshed.error()};
    }
    if (auto linked = readServerTags(); !linked)
        return Unexpected{linked.error()};
    if (auto jumps = readJumpServers(); !jumps)
        return Unexpected{jumps.error()};
    if (auto sessions = refreshSessions(); !sessions)
        return Unexpected{sessions.error()};
    return true;
}

Expected<void, StoreError> ModelContext::refreshType(RecordType type)
{
    const Table &table = Table::of(type);
    auto statement = m_database.prepare(table.selectSql() + " ORDER BY pk");
    if (!statement)
        return Unexpected{statement.error()};
    QSet<qint64> inFile;
    QList<Record *> added;
    SqliteStatement::Step step;
    while ((step = statement->step()) == SqliteStatement::Step::row) {
        const qint64 key = statement->int64(0);
        inFile.insert(key);
        Record *record = resolve(type, key);
        // Rows this context does not hold are adopted as clean records; their signals wait until
        // after the loop.
        if (!record) {
            added.append(materialize(table, *statement));
        } else if (!hasPendingChanges(record)) {
            RecordRows::read(table, *record, *statement, m_resolve);
        }
    }
    if (step == SqliteStatement::Step::failed)
        return Unexpected{m_database.lastError(StoreError::Kind::readFailed)};

    // Rows another process deleted; records this context changed or deleted itself stay as they are.
    const std::vector<Record *> known = extent(type).ordered;
    for (Record *record : known) {
        // Only stored records can have lost a row; pending inserts have none yet.
        if (record->m_tracking.persisted && !hasPendingChanges(record) &&
            !inFile.contains(record->storeKey())) {
            if (auto *server = qobject_cast<Server *>(record)) {
                // The server's sessions are dropped first, over a copy of the list, since dropping
                // them changes the server's relations.
                for (SessionRecord *session : QList<SessionRecord *>(server->m_sessions))
                    dropRemoved(session);
            }
            dropRemoved(record);
        }
    }
    // Signalled once every row of the type is held, so receivers can follow references among the
    // new records.
    for (Record *record : std::as_const(added))
        emit recordInserted(record);
    return {};
}

void ModelContext::dropRemoved(Record *record)
{
    // Marked deleted first, so the setters that detachRelations() calls see a record that is no
    // longer live.
    record->m_tracking.state = Record::Tracking::deleted;
    detachRelations(record);
    emit recordRemoved(record);
    forget(record);
}

Expected<void, StoreError> ModelContext::readServerTags()
{
    // All links are read once; tagsOf() then finds each server's links by binary search.
    auto links = ServerTagLinks::readAll(m_database);
    if (!links)
        return Unexpected{links.error()};
    for (Record *record : extent(RecordType::server).ordered) {
        if (record->m_tracking.persisted && !hasPendingChanges(record))
            static_cast<Server *>(record)->setTags(tagsOf(record->storeKey(), *links));
    }
    return {};
}

Expected<void, StoreError> ModelContext::readJumpServers()
{
    auto links = JumpServerLinks::readAll(m_database);
    if (!links)
        return Unexpected{links.error()};
    for (Record *record : extent(RecordType::server).ordered) {
        if (!record->m_tracking.persisted || hasPendingChanges(record))
            continue;
        // 0 stands for no link. A jump host this context does not hold resolves to null.
        const qint64 jumpKey = links->value(record->storeKey(), 0);
        static_cast<Server *>(record)->setJumpServer(
            jumpKey ? static_cast<Server *>(resolve(RecordType::server, jumpKey)) : nullptr);
    }
    return {};
}

QList<Tag *> ModelContext::tagsOf(qint64 serverKey, const std::vector<ServerTagLink> &links) const
{
    // Example: links (1,a), (3,b), (3,c), (4,d) and server 3 give tags b and c; tags not held are
    // left out.
    auto link = std::lower_bound(links.cbegin(), links.cend(), serverKey,
                                 [](const ServerTagLink &link, qint64 key) { return link.serverKey < key; });
    QList<Tag *> tags;
    for (; link != links.cend() && link->serverKey == serverKey; ++link) {
        if (auto *tag = static_cast<Tag *>(resolve(RecordType::tag, link->tagKey)))
            tags.append(tag);
    }
    return tags;
}

// Session records are read per server when asked for: loaded ones are read again or dropped, and
// each server's history is asked for afresh the next time, which brings in new rows.
Expected<void, StoreError> ModelContext::refreshSessions()
{
    const Table &table = Table::of(RecordType::session);
    // A copy of the values, because dropRemoved() removes from byKey.
    const QList<Record *> loaded = extent(RecordType::session).byKey.values();
    for (Record *record : loaded) {
        // Unsaved records and records with pending changes keep their in-memory state.
        if (!record->m_tracking.persisted || hasPendingChanges(record))
            continue;
        auto statement = m_database.prepare(table.selectSql() + " WHERE pk = ?");
        if (!statement)
            return Unexpected{statement.error()};
        statement->bindInt64(1, record->storeKey());
        const SqliteStatement::Step step = statement->step();
        if (step == SqliteStatement::Step::failed)
            return Unexpected{m_database.lastError(StoreError::Kind::readFailed)};
        // No row: another process deleted it.
        if (step == SqliteStatement::Step::done) {
            dropRemoved(record);
            continue;
        }
        RecordRows::read(table, *record, *statement, m_resolve);
    }
    for (Record *record : extent(RecordType::server).ordered) {
        auto *server = static_cast<Server *>(record);
        // Only stored servers are reset. A server that never reached the file holds its whole
        // history in memory.
        if (server->m_sessionsLoaded && server->m_tracking.persisted) {
            server->m_sessionsLoaded = false;
            emit server->sessionsChanged();
        }
    }
    return {};
}

// data_version changes only when another connection commits.
Expected<qint64, StoreError> ModelContext::dataVersion()
{
    return m_database.readInteger("PRAGMA data_version");
}

bool ModelContext::hasPendingChanges(const Record *record) const
{
    // Inserted, changed and deleted records all count as pending.
    return record->m_tracking.state != Record::Tracking::clean;
}
