#include "persistence/ModelContext.h"

#include "models/Server.h"
#include "models/SessionRecord.h"
#include "persistence/RecordRows.h"
#include "persistence/SqliteDatabase.h"
#include "persistence/SqliteStatement.h"
#include "persistence/Table.h"

// The write in steps: an import too large for one turn of the event loop, written under the
// store's lock and committed (or undone) as a whole.

Expected<void, StoreError> ModelContext::beginWrite()
{
    if (m_writing)
        return Unexpected{StoreError(StoreError::Kind::busy)};
    if (auto begun = m_database.execute("BEGIN IMMEDIATE", StoreError::Kind::writeFailed); !begun)
        return begun;
    if (auto refreshed = refreshFromStore(); !refreshed) {
        (void)m_database.execute("ROLLBACK", StoreError::Kind::writeFailed);
        return Unexpected{refreshed.error()};
    }
    // Millions of rows go into the identifier indexes at random places: with SQLite's default
    // cache of 2 MB the pages of the open transaction spilled to the WAL and were read back from
    // it for every row (half the time of a large import went to the kernel). The memory is given
    // back when the write ends.
    (void)m_database.execute("PRAGMA cache_size = -262144", StoreError::Kind::writeFailed); // 256 MiB
    m_writing = true;
    m_rekeyed.clear();
    return {};
}

Expected<void, StoreError> ModelContext::writeStep()
{
    if (!m_writing)
        return Unexpected{StoreError(StoreError::Kind::writeFailed)};
    for (Record *record : QList<Record *>(m_pending)) {
        if (isLive(record))
            insertRelated(record);
    }
    // Inserts only; changes and deletes wait for the commit.
    QList<Record *> inserted;
    QList<Record *> rest;
    for (Record *record : std::as_const(m_pending))
        (record->m_tracking.state == Record::Tracking::inserted ? inserted : rest).append(record);
    if (auto written = insertRows(inserted); !written)
        return written;
    if (auto linked = writeJumpServers(inserted); !linked)
        return linked;
    // Their rows are in the file as far as this connection sees it: a later change is an update,
    // a delete deletes the row, a rollback reads the row again.
    for (Record *record : std::as_const(inserted)) {
        record->m_tracking.state = Record::Tracking::clean;
        record->m_tracking.persisted = true;
    }
    m_stepWritten += inserted;
    m_pending = rest;
    return {};
}

Expected<void, StoreError> ModelContext::commitWrite()
{
    if (!m_writing)
        return Unexpected{StoreError(StoreError::Kind::writeFailed)};
    const QSet<Server *> histories = m_rowHistories;
    const QSet<Record *> written(m_stepWritten.cbegin(), m_stepWritten.cend());
    if (auto committed = commitPending(); !committed) {
        discardWrite(written);
        return committed;
    }
    endWrite();
    writeHeld();
    // Servers written in steps held their history in memory until now; what the rows hold is read
    // from the file when next asked for.
    for (Server *server : histories) {
        if (isLive(server) && server->m_sessionsLoaded) {
            server->m_sessionsLoaded = false;
            emit server->sessionsChanged();
        }
    }
    return {};
}

void ModelContext::abortWrite()
{
    const QSet<Record *> written(m_stepWritten.cbegin(), m_stepWritten.cend());
    if (m_writing) {
        (void)m_database.execute("ROLLBACK", StoreError::Kind::writeFailed);
        undoWrites();
    }
    discardWrite(written);
}

void ModelContext::discardWrite(const QSet<Record *> &written)
{
    // Saves held meanwhile that touch the records of the write (an imported server edited, a
    // session of one) go with them; the rest are kept.
    const auto goesWithTheWrite = [&written](Record *record) {
        if (written.contains(record))
            return true;
        auto *session = qobject_cast<SessionRecord *>(record);
        return session && written.contains(session->server());
    };
    for (auto it = m_held.begin(); it != m_held.end();) {
        if (goesWithTheWrite(*it)) {
            if (!m_pending.contains(*it))
                m_pending.append(*it);
            it = m_held.erase(it);
        } else {
            ++it;
        }
    }
    (void)rollback();
    writeHeld();
}

void ModelContext::writeHeld()
{
    if (m_held.isEmpty())
        return;
    m_pending += std::exchange(m_held, {});
    // A failed save leaves its changes pending, as any failed save does.
    if (auto saved = save(); !saved)
        emit heldSaveFailed(saved.error().description());
}

Expected<bool, StoreError> ModelContext::writeSessionRow(const SessionRecordDTO &values, const QUuid &id,
                                                         Server *server)
{
    if (!m_writing || !server || server->storeKey() >= temporaryKeyBase)
        return Unexpected{StoreError(StoreError::Kind::writeFailed)};
    const Table &table = Table::of(RecordType::session);
    auto statement = m_database.prepare(table.insertSql());
    if (!statement)
        return Unexpected{statement.error()};
    RecordRows::bindSession(values, id, server->storeKey(), *statement);
    if (!statement->run()) {
        // The key is the store's own, so the only unique index a new row can meet is the
        // identifier's.
        if (m_database.lastFailureIsUniqueConstraint())
            return false;
        return Unexpected{m_database.lastError(StoreError::Kind::writeFailed)};
    }
    // Rows come server by server: the set is asked only when the server changes.
    if (std::exchange(m_lastRowServer, server) != server)
        m_rowHistories.insert(server);
    return true;
}

Expected<bool, StoreError> ModelContext::isStoredSessionIdentifier(const QUuid &id)
{
    auto statement =
        m_database.prepare("SELECT 1 FROM " + Table::of(RecordType::session).sqlName() + " WHERE id = ?");
    if (!statement)
        return Unexpected{statement.error()};
    SqlCodec::bind(*statement, 1, id);
    switch (statement->step()) {
    case SqliteStatement::Step::row:
        return true;
    case SqliteStatement::Step::done:
        return false;
    case SqliteStatement::Step::failed:
        break;
    }
    return Unexpected{m_database.lastError(StoreError::Kind::readFailed)};
}

void ModelContext::endWrite()
{
    (void)m_database.execute("PRAGMA cache_size = -2000", StoreError::Kind::writeFailed); // SQLite's default
    m_writing = false;
    m_stepWritten.clear();
    m_rowHistories.clear();
    m_lastRowServer = nullptr;
}
