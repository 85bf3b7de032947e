#pragma once

#include "models/Expected.h"
#include "models/Record.h"
#include "models/RecordContext.h"
#include "persistence/Column.h"
#include "persistence/FetchDescriptor.h"
#include "persistence/RecordRows.h"
#include "persistence/StoreError.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <functional>
#include <vector>

class Server;
class SessionRecord;
struct SessionRecordDTO;
class SqliteDatabase;
class SqliteStatement;
class Table;
class Tag;
struct ServerTagLink;
class QTimer;

// The main context of the store: a unit of work over the store file. It owns every record it
// holds, tracks inserts, changes and deletes until save() writes them in one transaction, and can
// roll them back to the last saved state. Every change is signalled, so live queries follow
// records before they are saved. Main thread only.
class ModelContext : public QObject, private RecordContext {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application's store provides the context.")

public:
    // Reads servers, groups and tags into memory; session records stay in the file until asked for.
    static Expected<std::unique_ptr<ModelContext>, StoreError> load(SqliteDatabase &database);
    ~ModelContext() override;

    template <typename R> Expected<QList<R *>, StoreError> fetch(const FetchDescriptor &descriptor = {})
    {
        auto records = fetch(R::staticType, descriptor);
        if (!records)
            return Unexpected{records.error()};
        QList<R *> typed;
        typed.reserve(records->size());
        for (Record *record : std::as_const(*records))
            typed.append(static_cast<R *>(record));
        return typed;
    }
    Expected<QList<Record *>, StoreError> fetch(RecordType type, const FetchDescriptor &descriptor = {});

    // Takes ownership. Related records that belong to no context yet are inserted with it.
    void insert(Record *record);
    // Applies the delete rules: a server's session records go with it; a group's servers and a
    // tag's servers stay. The object lives on until the next save or rollback.
    void remove(Record *record);

    Expected<void, StoreError> save();
    // For a save whose failure the caller cannot act on: the changes stay pending for the next
    // save, and the failure is logged with what was being saved.
    void saveOrLog(const char *what);
    // For changes that depend on what the store holds (an import that skips names already there):
    // takes the store's write lock, reads in what other processes have written, runs `change` and
    // saves its changes before the lock is let go, so that no other process can write between the
    // check and the save. A failing `change` writes nothing to the file; a failing save leaves the
    // changes pending, as save() does.
    Expected<void, StoreError> saveLocked(const std::function<Expected<void, StoreError>()> &change);
    // Restores the last saved state of every record touched since, in place.
    Expected<void, StoreError> rollback();

    // A write too large for one turn of the event loop (an import), made in steps. beginWrite()
    // takes the store's write lock and reads in what other processes have saved; each writeStep()
    // writes the records inserted since (their rows get their keys); commitWrite() writes the
    // remaining changes and commits the whole. Nothing reaches the file before the commit, so a
    // process that ends between steps leaves the store as it was. abortWrite() undoes the write.
    // A save meanwhile is held and written in a transaction of its own once the write ends, so it
    // is kept whether the write commits or not (unless it changed records of the write, which go
    // with it); heldSaveFailed() tells if that save fails. saveLocked() meanwhile fails.
    Expected<void, StoreError> beginWrite();
    Expected<void, StoreError> writeStep();
    Expected<void, StoreError> commitWrite();
    void abortWrite();
    bool isWriting() const { return m_writing; }
    // A session row written in the open write straight from a backup's values, without a record
    // in memory (an import of millions), under the identifier `id` and for `server` (written by a
    // step or a save; the values' own server identifier is the file's). Its history is read from
    // the file once committed. False, with nothing written, when a stored session record has `id`.
    Expected<bool, StoreError> writeSessionRow(const SessionRecordDTO &values, const QUuid &id,
                                               Server *server);
    // Whether a stored session record has this identifier.
    Expected<bool, StoreError> isStoredSessionIdentifier(const QUuid &id);
    // Every live session record of a live server as a save would leave it, in store order, without
    // keeping records for the rows not read yet (a backup of a long history would otherwise make
    // them all): those are read into one record of the visit's own, outside the context, and their
    // servers' histories stay as they are.
    Expected<void, StoreError>
    visitSessions(const std::function<void(const SessionRecord &session, const Server &server)> &visit);

    bool hasChanges() const { return !m_pending.isEmpty(); }

    // Another process (the command line, a second window) may write the same store file. When it
    // has, servers, groups and tags are read again: new ones are inserted, gone ones removed and
    // changed ones updated, all with the usual signals so live queries follow. Records with unsaved
    // changes of this context keep them. Returns whether the store had changed.
    Expected<bool, StoreError> refreshFromStore();
    // Checks for changes by other processes this often, from the event loop. A timer: only once
    // the QApplication exists.
    void watchStore(int intervalMs);
    // Part of the store now: inserted or loaded, and not deleted.
    bool isLive(const Record *record) const;

    // Validates a descriptor against a record type: null when it names no such property.
    static const Column *filterColumn(RecordType type, const FetchDescriptor &descriptor);
    static bool matches(const Record &record, const FetchDescriptor &descriptor);
    // The order of a sorted fetch; ties (and unsorted fetches) keep the store's own order.
    static bool sortsBefore(const Record &left, const Record &right, const FetchDescriptor &descriptor);

signals:
    void recordInserted(Record *record);
    void recordRemoved(Record *record);
    void recordChanged(Record *record);
    void saved();
    // A save held during a write in steps could not be written when the write ended; its changes
    // stay pending.
    void heldSaveFailed(const QString &description);

private:
    struct Extent {
        std::vector<Record *> ordered; // types kept in memory, by store key
        QHash<qint64, Record *> byKey;
        // Records not yet saved count up from here; the store gives them their real keys inside
        // the transaction that writes them, so two processes never pick the same one.
        qint64 nextTemporaryKey = temporaryKeyBase;
    };
    static constexpr qint64 temporaryKeyBase = qint64(1) << 62;
    struct Rekeyed {
        Record *record;
        qint64 temporaryKey;
    };

    explicit ModelContext(SqliteDatabase &database);

    void recordDidChange(Record &record) override;
    QList<SessionRecord *> sessionsOf(const Server &server) override;
    std::optional<QString> storedNotes(const Server &server) override;

    // The records held (ModelContext.cpp).
    Extent &extent(RecordType type) { return m_extents[std::size_t(type)]; }
    Record *resolve(RecordType type, qint64 key) const;
    Expected<void, StoreError> loadAll(RecordType type);
    Expected<QList<Record *>, StoreError> sessionCandidates(const FetchDescriptor &descriptor);
    Record *materialize(const Table &table, const SqliteStatement &row);
    void adopt(Record *record, qint64 key, bool persisted);
    void setKey(Record *record, qint64 key);
    void forget(Record *record);

    // Following the file (ModelContextRefresh.cpp).
    Expected<qint64, StoreError> dataVersion();
    Expected<void, StoreError> refreshType(RecordType type);
    Expected<void, StoreError> refreshSessions();
    // Sets each stored server's tags and jump host from the file (after all rows are read: a jump
    // host may be a later one); servers with unsaved changes keep theirs.
    Expected<void, StoreError> readServerTags();
    Expected<void, StoreError> readJumpServers();
    // The tags of a server's links among `links` (ordered by server key), those this context holds.
    QList<Tag *> tagsOf(qint64 serverKey, const std::vector<ServerTagLink> &links) const;
    bool hasPendingChanges(const Record *record) const;
    // A record whose row another process deleted leaves this context too.
    void dropRemoved(Record *record);

    // The unit of work (ModelContextUnitOfWork.cpp).
    void insertRelated(Record *record);
    void detachRelations(Record *record);
    void markPending(Record *record);
    // Writes the pending changes in the transaction already begun and commits it.
    Expected<void, StoreError> commitPending();
    // Puts back what the failed transaction wrote: the temporary keys, and the records written by
    // steps as pending inserts.
    void undoWrites();
    Expected<void, StoreError> writePending();
    // The rows of the records among `records` that are pending inserts, parents first, with their
    // servers' tags.
    Expected<void, StoreError> insertRows(const QList<Record *> &records);
    Expected<void, StoreError> writeRow(const Table &table, Record *record, RecordRows::Write write);
    Expected<void, StoreError> writeServerTags(Server *server, bool replace);
    // The jump host of every live server among `records`.
    Expected<void, StoreError> writeJumpServers(const QList<Record *> &records);
    Expected<void, StoreError> deleteRow(const Table &table, Record *record);
    Expected<void, StoreError> reload(Record *record);

    // The write in steps (ModelContextWriteSteps.cpp).
    void endWrite();
    // After the write in steps failed and its transaction is gone: removes the records its steps
    // had `written` and every other change not saved, then writes the saves held meanwhile.
    void discardWrite(const QSet<Record *> &written);
    // Writes the saves held during the write in steps.
    void writeHeld();

    SqliteDatabase &m_database;
    const RecordResolver m_resolve;
    std::array<Extent, 4> m_extents;
    QList<Record *> m_pending;
    // Inserts of the transaction in progress, put back on their temporary keys if it fails.
    QList<Rekeyed> m_rekeyed;
    bool m_restoring = false;
    // The write in steps: open, the records its steps have written, and the servers given
    // session rows without records.
    bool m_writing = false;
    QList<Record *> m_stepWritten;
    QSet<Server *> m_rowHistories;
    Server *m_lastRowServer = nullptr;
    // Saves made while the write in steps was open, apart from it.
    QList<Record *> m_held;
    qint64 m_dataVersion = 0;
    QTimer *m_storeWatch = nullptr;
};
