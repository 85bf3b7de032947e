/*
 * Holds the store's records in one extent per record type and answers queries from memory or from
 * the SQLite file. load() creates the context and reads groups, tags and servers in that order. It
 * then reads each server's tags and jump host, and remembers the file's data version so a later
 * refresh can tell whether another connection committed. Every record enters through adopt() and
 * leaves through forget(), which keep each extent's key hash and its key-ordered list in step;
 * setKey() moves a record from its temporary key to the file's. fetch() checks the descriptor,
 * gathers candidates, filters, sorts and limits them.
 */
#include "persistence/ModelContext.h"

#include "models/Server.h"
#include "models/SessionRecord.h"
#include "persistence/RecordRows.h"
#include "persistence/SqliteDatabase.h"
#include "persistence/SqliteStatement.h"
#include "persistence/Table.h"

#include <QLoggingCategory>
#include <QScopedValueRollback>
#include <QSet>

#include <algorithm>

// The records the context holds, and what it answers from them and from the file. Changing them is
// in ModelContextUnitOfWork.cpp, the write in steps in ModelContextWriteSteps.cpp, following what
// other processes write in ModelContextRefresh.cpp.

Q_LOGGING_CATEGORY(lcModelContext, "tidewick.store")

namespace {

// A predicate value is absent when the QVariant is invalid or holds a null QObject pointer;
// sessionCandidates() then filters with IS NULL instead of binding it. An integer 0 is not absent.
bool isAbsentValue(const QVariant &value)
{
    if (!value.isValid())
        return true;
    // The flag is tested first, so value<QObject *>() is only asked of variants that hold a
    // QObject pointer type.
    return (value.metaType().flags() & QMetaType::PointerToQObject) && !value.value<QObject *>();
}

// Used by the lower_bound calls on the ordered lists and to sort session candidates. Temporary
// keys start at 2^62, so unsaved records sort after every stored row.
bool byStoreKey(const Record *left, const Record *right)
{
    return left->storeKey() < right->storeKey();
}

} // namespace

// m_resolve lets RecordRows::read turn stored keys into records of this context; it captures this,
// so it is only usable while the context lives.
ModelContext::ModelContext(SqliteDatabase &database)
    : m_database(database), m_resolve([this](RecordType type, qint64 key) { return resolve(type, key); })
{
}

ModelContext::~ModelContext() = default;

Expected<std::unique_ptr<ModelContext>, StoreError> ModelContext::load(SqliteDatabase &database)
{
    // Built with new because the constructor is private.
    std::unique_ptr<ModelContext> context(new ModelContext(database));
    // While loading, the setters that readServerTags() and readJumpServers() call on loaded
    // servers must not mark them as changed. QScopedValueRollback resets the flag on every return,
    // including the error ones.
    QScopedValueRollback loading(context->m_restoring, true);
    // Groups and tags are read before servers, so references read with a server's row can resolve
    // to records already held.
    for (RecordType type : {RecordType::group, RecordType::tag, RecordType::server}) {
        if (auto loaded = context->loadAll(type); !loaded)
            return Unexpected{loaded.error()};
    }
    // The links are read only after every server row is in memory, because a jump host may be a
    // later row.
    if (auto linked = context->readServerTags(); !linked)
        return Unexpected{linked.error()};
    if (auto jumps = context->readJumpServers(); !jumps)
        return Unexpected{jumps.error()};
    // refreshFromStore() compares against this value to skip reading when no other connection has
    // committed.
    auto version = context->dataVersion();
    if (!version)
        return Unexpected{version.error()};
    context->m_dataVersion = *version;
    // On any earlier error the unique_ptr deletes the context, and the records parented to it go
    // with it.
    return context;
}

Expected<void, StoreError> ModelContext::loadAll(RecordType type)
{
    const Table &table = Table::of(type);
    // Rows arrive in key order, so each adopt() lands at the end of the ordered list.
    auto statement = m_database.prepare(table.selectSql() + " ORDER BY pk");
    if (!statement)
        return Unexpected{statement.error()};
    SqliteStatement::Step step;
    // done ends the loop normally; failed is reported as readFailed.
    while ((step = statement->step()) == SqliteStatement::Step::row)
        materialize(table, *statement);
    if (step == SqliteStatement::Step::failed)
        return Unexpected{m_database.lastError(StoreError::Kind::readFailed)};
    return {};
}

Record *ModelContext::resolve(RecordType type, qint64 key) const
{
    // Null for unknown keys and for unsaved records, which enter byKey only once they get a real
    // key.
    return m_extents[std::size_t(type)].byKey.value(key);
}

// The row is read before adopt(), while the record is not yet live in this context. Column 0 is
// the primary key.
Record *ModelContext::materialize(const Table &table, const SqliteStatement &row)
{
    Record *record = table.create();
    RecordRows::read(table, *record, row, m_resolve);
    adopt(record, row.int64(0), true);
    return record;
}

void ModelContext::adopt(Record *record, qint64 key, bool persisted)
{
    // Rows from the file start clean; new records start as inserted and not persisted.
    record->m_tracking = {this, key, persisted ? Record::Tracking::clean : Record::Tracking::inserted,
                          persisted};
    // The context becomes the QObject parent, so it owns the record until forget() schedules its
    // deletion.
    record->setParent(this);
    Extent &records = extent(record->recordType());
    // Only rows of the file are looked up by key; an unsaved record is found there once it has one.
    if (persisted)
        records.byKey.insert(key, record);
    // Types not loaded at open have no ordered list and are reached only through byKey.
    if (Table::of(record->recordType()).loadedAtOpen()) {
        // New records come last, except rows another process added, which are read in later.
        auto position = std::lower_bound(records.ordered.begin(), records.ordered.end(), record, byStoreKey);
        records.ordered.insert(position, record);
    }
}

// The real key is below every temporary key and above every key read before, so the record keeps
// its place in the order.
void ModelContext::setKey(Record *record, qint64 key)
{
    Extent &records = extent(record->recordType());
    // Temporary keys never enter byKey, so only a real key is removed or added. Example: an insert
    // gets row id 7, so nothing is removed and 7 is added; undoWrites() setting 2^62 back removes
    // 7 and adds nothing.
    if (record->storeKey() < temporaryKeyBase)
        records.byKey.remove(record->storeKey());
    record->m_tracking.key = key;
    if (key < temporaryKeyBase)
        records.byKey.insert(key, record);
}

void ModelContext::forget(Record *record)
{
    Extent &records = extent(record->recordType());
    records.byKey.remove(record->storeKey());
    // The search uses the record's current key. The equality check covers types with no ordered
    // list and records not in it.
    auto position = std::lower_bound(records.ordered.begin(), records.ordered.end(), record, byStoreKey);
    if (position != records.ordered.end() && *position == record)
        records.ordered.erase(position);
    // Tracking is cleared before the deferred delete, so any pointer still held sees no context
    // and isLive() is false.
    record->m_tracking = {};
    record->deleteLater();
}

// Deleted records, and records of no or another context, are not live.
bool ModelContext::isLive(const Record *record) const
{
    if (!record || record->m_tracking.context != this)
        return false;
    const auto state = record->m_tracking.state;
    return state == Record::Tracking::clean || state == Record::Tracking::inserted ||
           state == Record::Tracking::changed;
}

const Column *ModelContext::filterColumn(RecordType type, const FetchDescriptor &descriptor)
{
    // Null both when there is no predicate and when the property names no column.
    return descriptor.predicate ? Table::of(type).column(descriptor.predicate->property) : nullptr;
}

bool ModelContext::matches(const Record &record, const FetchDescriptor &descriptor)
{
    if (!descriptor.predicate)
        return true;
    const Column *column = filterColumn(record.recordType(), descriptor);
    // A descriptor with an unknown property matches nothing; fetch() rejects such descriptors
    // before filtering.
    return column && column->matches(record, descriptor.predicate->value);
}

// Example, sorting descending by a column: when left's value is greater, the second test returns
// !ascending, that is true. Equal values fall back to key order, so the order is total.
bool ModelContext::sortsBefore(const Record &left, const Record &right, const FetchDescriptor &descriptor)
{
    if (descriptor.sort) {
        if (const Column *column = Table::of(left.recordType()).column(descriptor.sort->property)) {
            const bool ascending = descriptor.sort->ascending;
            if (column->lessThan(left, right))
                return ascending;
            if (column->lessThan(right, left))
                return !ascending;
        }
    }
    return left.storeKey() < right.storeKey();
}

Expected<QList<Record *>, StoreError> ModelContext::fetch(RecordType type, const FetchDescriptor &descriptor)
{
    const Table &table = Table::of(type);
    // Both properties are checked up front; an unknown one yields invalidQuery naming it, and
    // nothing is read.
    if (descriptor.predicate && !table.column(descriptor.predicate->property))
        return Unexpected{
            StoreError(StoreError::Kind::invalidQuery, QString::fromUtf8(descriptor.predicate->property))};
    if (descriptor.sort && !table.column(descriptor.sort->property))
        return Unexpected{
            StoreError(StoreError::Kind::invalidQuery, QString::fromUtf8(descriptor.sort->property))};

    QList<Record *> records;
    // In-memory types are walked in key order, so an unsorted fetch returns store order.
    if (table.loadedAtOpen()) {
        for (Record *record : extent(type).ordered) {
            if (isLive(record) && matches(*record, descriptor))
                records.append(record);
        }
    } else {
        // Other types are not all in memory: the file is asked for rows, and pending records are
        // added.
        auto candidates = sessionCandidates(descriptor);
        if (!candidates)
            return Unexpected{candidates.error()};
        for (Record *record : std::as_const(*candidates)) {
            if (matches(*record, descriptor))
                records.append(record);
        }
    }
    if (descriptor.sort) {
        // std::sort is not stable, but the key tie-break in sortsBefore() keeps equal values in
        // store order.
        std::sort(records.begin(), records.end(), [&](const Record *left, const Record *right) {
            return sortsBefore(*left, *right, descriptor);
        });
    }
    // The limit applies after sorting. A limit of 2 over 5 results keeps the first two; zero or a
    // negative limit gives an empty list.
    if (descriptor.limit && records.size() > *descriptor.limit)
        records.resize(std::max<qsizetype>(0, *descriptor.limit));
    return records;
}

// Session records that may match: the rows the file holds (as they are in memory, when they are
// already loaded) and the ones changed or inserted since the last save. The caller filters again
// in memory, because an unsaved change can make a row stop matching.
Expected<QList<Record *>, StoreError> ModelContext::sessionCandidates(const FetchDescriptor &descriptor)
{
    const Table &table = Table::of(RecordType::session);
    QByteArray sql = table.selectSql();
    const Column *column = filterColumn(RecordType::session, descriptor);
    // Example: "server" equals a null QObject pointer gives "WHERE server IS NULL", with nothing
    // bound.
    const bool bindsValue = column && !isAbsentValue(descriptor.predicate->value);
    if (column)
        sql += " WHERE " + column->sqlName() + (bindsValue ? " = ?" : " IS NULL");

    auto statement = m_database.prepare(sql);
    if (!statement)
        return Unexpected{statement.error()};
    // The only placeholder, so index 1.
    if (bindsValue)
        column->bindValue(descriptor.predicate->value, *statement, 1);

    // Rows are unique; only records with unsaved changes can also be among the pending ones.
    QList<Record *> candidates;
    QSet<Record *> pendingFound;
    const Extent &sessions = extent(RecordType::session);
    SqliteStatement::Step step;
    while ((step = statement->step()) == SqliteStatement::Step::row) {
        // A loaded record is reused, so the later filter sees its in-memory values. Otherwise
        // materialize() adopts the row, and the record stays in the context afterwards.
        Record *record = sessions.byKey.value(statement->int64(0));
        if (!record)
            record = materialize(table, *statement);
        // A record deleted here but not yet saved still has its row and is skipped.
        if (!isLive(record))
            continue;
        candidates.append(record);
        // Noted so the pass over m_pending below does not add the record twice.
        if (record->m_tracking.state != Record::Tracking::clean)
            pendingFound.insert(record);
    }
    if (step == SqliteStatement::Step::failed)
        return Unexpected{m_database.lastError(StoreError::Kind::readFailed)};

    // Adds pending inserts, which have no row yet, and changed records whose row no longer
    // matches. Example: a session moved in memory from server Y to X, when fetching X's sessions;
    // matches() filters it afterwards.
    for (Record *record : std::as_const(m_pending)) {
        if (record->recordType() == RecordType::session && isLive(record) && !pendingFound.contains(record))
            candidates.append(record);
    }
    // Store order; pending inserts, with temporary keys, come last.
    std::sort(candidates.begin(), candidates.end(), byStoreKey);
    return candidates;
}

QList<SessionRecord *> ModelContext::sessionsOf(const Server &server)
{
    // The server is wrapped as a QObject pointer, the form isAbsentValue() and the predicate's
    // value use.
    const QVariant owner = QVariant::fromValue(static_cast<QObject *>(const_cast<Server *>(&server)));
    auto sessions = fetch<SessionRecord>({Predicate::equals("server", owner), {}, {}});
    // A failed read is logged and gives an empty history instead of an error.
    if (!sessions) {
        qCWarning(lcModelContext) << "cannot load the session history of server" << server.id()
                                  << sessions.error().description();
        return {};
    }
    return *sessions;
}

// Read on each ask: the server keeps what it asked for. A row another process deleted (the next
// refresh takes the server away) has no note.
std::optional<QString> ModelContext::storedNotes(const Server &server)
{
    auto statement =
        m_database.prepare("SELECT notes FROM " + Table::of(RecordType::server).sqlName() + " WHERE pk = ?");
    if (statement) {
        statement->bindInt64(1, server.storeKey());
        // A row gives the note. No row gives an empty string.
        switch (statement->step()) {
        case SqliteStatement::Step::row:
            return statement->text(0);
        case SqliteStatement::Step::done:
            return QString();
        case SqliteStatement::Step::failed:
            break;
        }
    }
    qCWarning(lcModelContext)
        << "cannot read the note of server" << server.id()
        << (statement ? m_database.lastError(StoreError::Kind::readFailed) : statement.error()).description();
    return std::nullopt;
}

Expected<void, StoreError> ModelContext::visitSessions(
    const std::function<void(const SessionRecord &session, const Server &server)> &visit)
{
    const Table &table = Table::of(RecordType::session);
    auto statement = m_database.prepare(table.selectSql() + " ORDER BY pk");
    if (!statement)
        return Unexpected{statement.error()};
    // Sessions are visited only with a live server; deleted or foreign servers become null.
    const auto liveServer = [this](const Server *server) { return isLive(server) ? server : nullptr; };
    // A row without a record is read into one of the visit's own. Its server is only noted: set on
    // that record, it would join the server's history.
    SessionRecord unread;
    const Server *unreadServer = nullptr;
    // Returns null so the unread record never gets a server, which would add it to that server's
    // history. The resolved server is kept in unreadServer.
    const RecordResolver noteServer = [&](RecordType type, qint64 key) -> Record * {
        unreadServer = liveServer(static_cast<const Server *>(resolve(type, key)));
        return nullptr;
    };

    QSet<const Record *> pendingFound;
    const Extent &sessions = extent(RecordType::session);
    SqliteStatement::Step step;
    while ((step = statement->step()) == SqliteStatement::Step::row) {
        // A loaded record is visited with its in-memory values rather than its row's.
        if (const Record *record = sessions.byKey.value(statement->int64(0))) {
            const auto *session = static_cast<const SessionRecord *>(record);
            // Noted so the pass over m_pending does not visit it again.
            if (record->m_tracking.state != Record::Tracking::clean)
                pendingFound.insert(record);
            // A session deleted but not yet saved, or one whose server is not live, is skipped.
            if (const Server *server = isLive(record) ? liveServer(session->server()) : nullptr)
                visit(*session, *server);
            continue;
        }
        // Reset before each row so one row's server is not carried to the next.
        unreadServer = nullptr;
        // The same object is refilled for every unread row, so a visitor that keeps the reference
        // sees later rows' values.
        RecordRows::read(table, unread, *statement, noteServer);
        // Rows whose server is not held or not live are skipped.
        if (unreadServer)
            visit(unread, *unreadServer);
    }
    if (step == SqliteStatement::Step::failed)
        return Unexpected{m_database.lastError(StoreError::Kind::readFailed)};

    // Pending sessions without a row, or whose row was not read, are visited last with their
    // in-memory values.
    for (const Record *record : std::as_const(m_pending)) {
        if (record->recordType() != RecordType::session || !isLive(record) || pendingFound.contains(record))
            continue;
        const auto *session = static_cast<const SessionRecord *>(record);
        if (const Server *server = liveServer(session->server()))
            visit(*session, *server);
    }
    return {};
}
