#include "persistence/ModelContext.h"

#include "models/Server.h"
#include "models/ServerGroup.h"
#include "models/SessionRecord.h"
#include "models/SessionRecordDTO.h"
#include "models/Tag.h"
#include "persistence/JumpServerLinks.h"
#include "persistence/SqliteDatabase.h"
#include "persistence/SqliteStatement.h"
#include "persistence/Table.h"

#include <QLoggingCategory>
#include <QScopedValueRollback>
#include <QSet>
#include <QTimer>

#include <algorithm>

Q_LOGGING_CATEGORY(lcModelContext, "tidewick.store")

namespace {

// Parents before children on insert, children before parents on delete.
constexpr std::array<RecordType, 4> insertOrder{RecordType::group, RecordType::tag, RecordType::server,
                                                RecordType::session};
constexpr std::array<RecordType, 4> deleteOrder{RecordType::session, RecordType::server, RecordType::tag,
                                                RecordType::group};

bool isAbsentValue(const QVariant &value)
{
    if (!value.isValid())
        return true;
    return (value.metaType().flags() & QMetaType::PointerToQObject) && !value.value<QObject *>();
}

bool byStoreKey(const Record *left, const Record *right)
{
    return left->storeKey() < right->storeKey();
}

// An end reason as a record stores it: one this version does not know reads as the fallback.
QByteArrayView storedEndReason(QStringView raw)
{
    const SessionEndReason reason = fromRawValue<SessionEndReason>(raw);
    for (const auto &entry : RawValueTable<SessionEndReason>::entries) {
        if (entry.value == reason)
            return entry.raw;
    }
    return RawValueTable<SessionEndReason>::entries.front().raw;
}

// The values of a session row written without a record, in the order of the table's columns
// (found once by their property names, so the table stays the one place that lays out the row).
enum class SessionField { id, server, startedAt, endedAt, durationSeconds, exitCode, endReasonRaw };

const std::vector<SessionField> &sessionFields()
{
    static const std::vector<SessionField> fields = [] {
        static constexpr std::array<std::pair<const char *, SessionField>, 7> named{{
            {"id", SessionField::id},
            {"server", SessionField::server},
            {"startedAt", SessionField::startedAt},
            {"endedAt", SessionField::endedAt},
            {"durationSeconds", SessionField::durationSeconds},
            {"exitCode", SessionField::exitCode},
            {"endReasonRaw", SessionField::endReasonRaw},
        }};
        std::vector<SessionField> list;
        for (const auto &column : Table::of(RecordType::session).columns()) {
            const auto found = std::find_if(named.begin(), named.end(), [&](const auto &entry) {
                return column->property() == entry.first;
            });
            Q_ASSERT(found != named.end());
            list.push_back(found->second);
        }
        return list;
    }();
    return fields;
}

} // namespace

ModelContext::ModelContext(SqliteDatabase &database)
    : m_database(database), m_resolve([this](RecordType type, qint64 key) { return resolve(type, key); })
{
}

ModelContext::~ModelContext() = default;

Expected<std::unique_ptr<ModelContext>, StoreError> ModelContext::load(SqliteDatabase &database)
{
    std::unique_ptr<ModelContext> context(new ModelContext(database));
    QScopedValueRollback loading(context->m_restoring, true);
    for (RecordType type : {RecordType::group, RecordType::tag, RecordType::server}) {
        if (auto loaded = context->loadAll(type); !loaded)
            return Unexpected{loaded.error()};
    }
    if (auto linked = context->loadServerTags(); !linked)
        return Unexpected{linked.error()};
    if (auto jumps = context->readJumpServers(); !jumps)
        return Unexpected{jumps.error()};
    auto version = context->dataVersion();
    if (!version)
        return Unexpected{version.error()};
    context->m_dataVersion = *version;
    return context;
}

Expected<void, StoreError> ModelContext::loadAll(RecordType type)
{
    const Table &table = Table::of(type);
    auto statement = m_database.prepare(table.selectSql() + " ORDER BY pk");
    if (!statement)
        return Unexpected{statement.error()};
    SqliteStatement::Step step;
    while ((step = statement->step()) == SqliteStatement::Step::row)
        materialize(table, *statement);
    if (step == SqliteStatement::Step::failed)
        return Unexpected{m_database.lastError(StoreError::Kind::readFailed)};
    return {};
}

Expected<void, StoreError> ModelContext::loadServerTags()
{
    auto statement = m_database.prepare("SELECT serverPk, tagPk FROM serverTags ORDER BY serverPk, position");
    if (!statement)
        return Unexpected{statement.error()};
    Server *current = nullptr;
    QList<Tag *> tags;
    const auto flush = [&] {
        if (current)
            current->setTags(tags);
        tags.clear();
    };
    SqliteStatement::Step step;
    while ((step = statement->step()) == SqliteStatement::Step::row) {
        auto *server = static_cast<Server *>(resolve(RecordType::server, statement->int64(0)));
        if (server != current) {
            flush();
            current = server;
        }
        if (auto *tag = static_cast<Tag *>(resolve(RecordType::tag, statement->int64(1))))
            tags.append(tag);
    }
    flush();
    if (step == SqliteStatement::Step::failed)
        return Unexpected{m_database.lastError(StoreError::Kind::readFailed)};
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
        const qint64 jumpKey = links->value(record->storeKey(), 0);
        static_cast<Server *>(record)->setJumpServer(
            jumpKey ? static_cast<Server *>(resolve(RecordType::server, jumpKey)) : nullptr);
    }
    return {};
}

Record *ModelContext::resolve(RecordType type, qint64 key) const
{
    return m_extents[std::size_t(type)].byKey.value(key);
}

Record *ModelContext::materialize(const Table &table, const SqliteStatement &row)
{
    Record *record = table.create();
    const auto &columns = table.columns();
    for (std::size_t i = 0; i < columns.size(); ++i)
        columns[i]->read(*record, row, int(i) + 1, m_resolve);
    adopt(record, row.int64(0), true);
    return record;
}

void ModelContext::adopt(Record *record, qint64 key, bool persisted)
{
    record->m_tracking = {this, key, persisted ? Record::Tracking::clean : Record::Tracking::inserted,
                          persisted};
    record->setParent(this);
    Extent &records = extent(record->recordType());
    // Only rows of the file are looked up by key; an unsaved record is found there once it has one.
    if (persisted)
        records.byKey.insert(key, record);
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
    auto position = std::lower_bound(records.ordered.begin(), records.ordered.end(), record, byStoreKey);
    if (position != records.ordered.end() && *position == record)
        records.ordered.erase(position);
    record->m_tracking = {};
    record->deleteLater();
}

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
    return descriptor.predicate ? Table::of(type).column(descriptor.predicate->property) : nullptr;
}

bool ModelContext::matches(const Record &record, const FetchDescriptor &descriptor)
{
    if (!descriptor.predicate)
        return true;
    const Column *column = filterColumn(record.recordType(), descriptor);
    return column && column->matches(record, descriptor.predicate->value);
}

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
    if (descriptor.predicate && !table.column(descriptor.predicate->property))
        return Unexpected{
            StoreError(StoreError::Kind::invalidQuery, QString::fromUtf8(descriptor.predicate->property))};
    if (descriptor.sort && !table.column(descriptor.sort->property))
        return Unexpected{
            StoreError(StoreError::Kind::invalidQuery, QString::fromUtf8(descriptor.sort->property))};

    QList<Record *> records;
    if (table.loadedAtOpen()) {
        for (Record *record : extent(type).ordered) {
            if (isLive(record) && matches(*record, descriptor))
                records.append(record);
        }
    } else {
        auto candidates = sessionCandidates(descriptor);
        if (!candidates)
            return Unexpected{candidates.error()};
        for (Record *record : std::as_const(*candidates)) {
            if (matches(*record, descriptor))
                records.append(record);
        }
    }
    if (descriptor.sort) {
        std::sort(records.begin(), records.end(), [&](const Record *left, const Record *right) {
            return sortsBefore(*left, *right, descriptor);
        });
    }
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
    const bool bindsValue = column && !isAbsentValue(descriptor.predicate->value);
    if (column)
        sql += " WHERE " + column->sqlName() + (bindsValue ? " = ?" : " IS NULL");

    auto statement = m_database.prepare(sql);
    if (!statement)
        return Unexpected{statement.error()};
    if (bindsValue)
        column->bindValue(descriptor.predicate->value, *statement, 1);

    // Rows are unique; only records with unsaved changes can also be among the pending ones.
    QList<Record *> candidates;
    QSet<Record *> pendingFound;
    const Extent &sessions = extent(RecordType::session);
    SqliteStatement::Step step;
    while ((step = statement->step()) == SqliteStatement::Step::row) {
        Record *record = sessions.byKey.value(statement->int64(0));
        if (!record)
            record = materialize(table, *statement);
        if (!isLive(record))
            continue;
        candidates.append(record);
        if (record->m_tracking.state != Record::Tracking::clean)
            pendingFound.insert(record);
    }
    if (step == SqliteStatement::Step::failed)
        return Unexpected{m_database.lastError(StoreError::Kind::readFailed)};

    for (Record *record : std::as_const(m_pending)) {
        if (record->recordType() == RecordType::session && isLive(record) && !pendingFound.contains(record))
            candidates.append(record);
    }
    std::sort(candidates.begin(), candidates.end(), byStoreKey);
    return candidates;
}

QList<SessionRecord *> ModelContext::sessionsOf(const Server &server)
{
    const QVariant owner = QVariant::fromValue(static_cast<QObject *>(const_cast<Server *>(&server)));
    auto sessions = fetch<SessionRecord>({Predicate::equals("server", owner), {}, {}});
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

void ModelContext::insert(Record *record)
{
    if (!record)
        return;
    if (record->m_tracking.context == this)
        return;
    if (record->m_tracking.context) {
        qCWarning(lcModelContext) << "record" << record->id() << "belongs to another context";
        return;
    }
    Extent &records = extent(record->recordType());
    adopt(record, records.nextTemporaryKey++, false);
    m_pending.append(record);
    insertRelated(record);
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
    if (!isLive(record))
        return;
    if (auto *server = qobject_cast<Server *>(record)) {
        // The history must be in memory to go with the server, and to come back on rollback.
        for (SessionRecord *session : server->sessions())
            remove(session);
    }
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
    if (record->m_tracking.state == Record::Tracking::clean)
        m_pending.append(record);
}

void ModelContext::recordDidChange(Record &record)
{
    if (!isLive(&record))
        return;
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
        m_held += std::exchange(m_pending, {});
        return {};
    }
    if (m_pending.isEmpty())
        return {};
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
    auto refreshed = refreshFromStore();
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
    if (!m_writing)
        m_rekeyed.clear();
    std::array<qsizetype, 4> inserts{};
    for (const Record *record : std::as_const(m_pending))
        inserts[std::size_t(record->recordType())] +=
            record->m_tracking.state == Record::Tracking::inserted ? 1 : 0;
    for (std::size_t type = 0; type < inserts.size(); ++type)
        m_extents[type].byKey.reserve(m_extents[type].byKey.size() + inserts[type]);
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

void ModelContext::endWrite()
{
    (void)m_database.execute("PRAGMA cache_size = -2000", StoreError::Kind::writeFailed); // SQLite's default
    m_writing = false;
    m_stepWritten.clear();
    m_rowHistories.clear();
    m_lastRowServer = nullptr;
}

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
    const auto &fields = sessionFields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const int index = 2 + int(i);
        switch (fields[i]) {
        case SessionField::id:
            SqlCodec::bind(*statement, index, id);
            break;
        case SessionField::server:
            statement->bindInt64(index, server->storeKey());
            break;
        case SessionField::startedAt:
            SqlCodec::bind(*statement, index, values.startedAt);
            break;
        case SessionField::endedAt:
            SqlCodec::bind(*statement, index, values.endedAt);
            break;
        case SessionField::durationSeconds:
            SqlCodec::bind(*statement, index, values.durationSeconds);
            break;
        case SessionField::exitCode:
            SqlCodec::bind(*statement, index, values.exitCode);
            break;
        case SessionField::endReasonRaw:
            statement->bindUtf8(index, storedEndReason(values.endReason));
            break;
        }
    }
    statement->bindNull(1);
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

Expected<void, StoreError> ModelContext::visitSessions(
    const std::function<void(const SessionRecord &session, const Server &server)> &visit)
{
    const Table &table = Table::of(RecordType::session);
    auto statement = m_database.prepare(table.selectSql() + " ORDER BY pk");
    if (!statement)
        return Unexpected{statement.error()};
    const auto &columns = table.columns();
    const Column *serverColumn = table.column("server");
    const RecordResolver noRelations = [](RecordType, qint64) -> Record * { return nullptr; };
    const auto liveServer = [this](const Server *server) { return isLive(server) ? server : nullptr; };

    SessionRecord unread;
    QSet<const Record *> pendingFound;
    const Extent &sessions = extent(RecordType::session);
    SqliteStatement::Step step;
    while ((step = statement->step()) == SqliteStatement::Step::row) {
        if (const Record *record = sessions.byKey.value(statement->int64(0))) {
            const auto *session = static_cast<const SessionRecord *>(record);
            if (record->m_tracking.state != Record::Tracking::clean)
                pendingFound.insert(record);
            if (const Server *server = isLive(record) ? liveServer(session->server()) : nullptr)
                visit(*session, *server);
            continue;
        }
        const Server *server = nullptr;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (columns[i].get() == serverColumn)
                server = liveServer(static_cast<const Server *>(
                    statement->isNull(int(i) + 1)
                        ? nullptr
                        : resolve(RecordType::server, statement->int64(int(i) + 1))));
            else
                columns[i]->read(unread, *statement, int(i) + 1, noRelations);
        }
        if (server)
            visit(unread, *server);
    }
    if (step == SqliteStatement::Step::failed)
        return Unexpected{m_database.lastError(StoreError::Kind::readFailed)};

    for (const Record *record : std::as_const(m_pending)) {
        if (record->recordType() != RecordType::session || !isLive(record) || pendingFound.contains(record))
            continue;
        const auto *session = static_cast<const SessionRecord *>(record);
        if (const Server *server = liveServer(session->server()))
            visit(*session, *server);
    }
    return {};
}

Expected<void, StoreError> ModelContext::writePending()
{
    if (auto written = insertRows(m_pending); !written)
        return written;
    for (Record *record : std::as_const(m_pending)) {
        if (record->m_tracking.state != Record::Tracking::changed)
            continue;
        const Table &table = Table::of(record->recordType());
        if (auto written = writeRow(table, record, RowWrite::update); !written)
            return written;
        if (record->recordType() == RecordType::server) {
            if (auto linked = writeServerTags(static_cast<Server *>(record), true); !linked)
                return linked;
        }
    }
    if (auto linked = writeJumpServers(m_pending); !linked)
        return linked;
    for (RecordType type : deleteOrder) {
        const Table &table = Table::of(type);
        for (Record *record : std::as_const(m_pending)) {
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
            if (record->recordType() != type || record->m_tracking.state != Record::Tracking::inserted)
                continue;
            if (auto written = writeRow(table, record, RowWrite::insert); !written)
                return written;
            if (type == RecordType::server) {
                if (auto linked = writeServerTags(static_cast<Server *>(record), false); !linked)
                    return linked;
            }
        }
    }
    return {};
}

Expected<void, StoreError> ModelContext::writeRow(const Table &table, Record *record, RowWrite write)
{
    const bool isInsert = write == RowWrite::insert;
    auto statement = m_database.prepare(isInsert ? table.insertSql() : table.updateSql());
    if (!statement)
        return Unexpected{statement.error()};
    // An insert names the key first, an update last.
    const int firstColumn = isInsert ? 2 : 1;
    const auto &columns = table.columns();
    for (std::size_t i = 0; i < columns.size(); ++i)
        columns[i]->bind(*record, *statement, firstColumn + int(i));
    // A new row takes its key from the store, inside this write transaction: another process may
    // have added rows since this one last read the file.
    if (isInsert)
        statement->bindNull(1);
    else
        statement->bindInt64(int(columns.size()) + 1, record->storeKey());
    if (!statement->run())
        return Unexpected{m_database.lastError(StoreError::Kind::writeFailed)};
    if (isInsert) {
        m_rekeyed.append({record, record->storeKey()});
        setKey(record, m_database.lastInsertedRowId());
    }
    return {};
}

Expected<void, StoreError> ModelContext::writeServerTags(Server *server, bool replace)
{
    if (replace) {
        auto clear = m_database.prepare("DELETE FROM serverTags WHERE serverPk = ?");
        if (!clear)
            return Unexpected{clear.error()};
        clear->bindInt64(1, server->storeKey());
        if (!clear->run())
            return Unexpected{m_database.lastError(StoreError::Kind::writeFailed)};
    }
    const QList<Tag *> tags = server->tags();
    for (qsizetype position = 0; position < tags.size(); ++position) {
        auto link = m_database.prepare("INSERT INTO serverTags (serverPk, tagPk, position) VALUES (?, ?, ?)");
        if (!link)
            return Unexpected{link.error()};
        link->bindInt64(1, server->storeKey());
        link->bindInt64(2, tags[position]->storeKey());
        link->bindInt64(3, position);
        if (!link->run())
            return Unexpected{m_database.lastError(StoreError::Kind::writeFailed)};
    }
    return {};
}

// After every insert of the save or step, so that a server can name one inserted with it.
Expected<void, StoreError> ModelContext::writeJumpServers(const QList<Record *> &records)
{
    for (Record *record : records) {
        if (record->recordType() != RecordType::server || !isLive(record))
            continue;
        Server *jump = static_cast<Server *>(record)->jumpServer();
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
    if (m_pending.isEmpty())
        return {};
    const QList<Record *> touched = std::exchange(m_pending, {});
    QScopedValueRollback restoring(m_restoring, true);

    // Records that never reached the file leave the store.
    for (Record *record : touched) {
        if (record->m_tracking.persisted)
            continue;
        if (record->m_tracking.state != Record::Tracking::deleted) {
            record->m_tracking.state = Record::Tracking::deleted;
            detachRelations(record);
            emit recordRemoved(record);
        }
        forget(record);
    }
    QList<Record *> revived;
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
        if (record->m_tracking.context != this)
            continue;
        if (auto reloaded = reload(record); !reloaded && !firstError)
            firstError = reloaded.error();
    }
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
    if (statement->step() != SqliteStatement::Step::row)
        return Unexpected{m_database.lastError(StoreError::Kind::readFailed)};
    const auto &columns = table.columns();
    for (std::size_t i = 0; i < columns.size(); ++i)
        columns[i]->read(*record, *statement, int(i) + 1, m_resolve);
    if (record->recordType() != RecordType::server)
        return {};

    auto jumpKey = JumpServerLinks::read(m_database, record->storeKey());
    if (!jumpKey)
        return Unexpected{jumpKey.error()};
    static_cast<Server *>(record)->setJumpServer(
        *jumpKey ? static_cast<Server *>(resolve(RecordType::server, **jumpKey)) : nullptr);

    auto links = m_database.prepare("SELECT tagPk FROM serverTags WHERE serverPk = ? ORDER BY position");
    if (!links)
        return Unexpected{links.error()};
    links->bindInt64(1, record->storeKey());
    QList<Tag *> tags;
    SqliteStatement::Step step;
    while ((step = links->step()) == SqliteStatement::Step::row) {
        if (auto *tag = static_cast<Tag *>(resolve(RecordType::tag, links->int64(0))))
            tags.append(tag);
    }
    if (step == SqliteStatement::Step::failed)
        return Unexpected{m_database.lastError(StoreError::Kind::readFailed)};
    static_cast<Server *>(record)->setTags(tags);
    return {};
}

Expected<qint64, StoreError> ModelContext::dataVersion()
{
    auto statement = m_database.prepare("PRAGMA data_version");
    if (!statement)
        return Unexpected{statement.error()};
    if (statement->step() != SqliteStatement::Step::row)
        return Unexpected{m_database.lastError(StoreError::Kind::readFailed)};
    return statement->int64(0);
}

bool ModelContext::hasPendingChanges(const Record *record) const
{
    return record->m_tracking.state != Record::Tracking::clean;
}

void ModelContext::watchStore(int intervalMs)
{
    if (!m_storeWatch) {
        m_storeWatch = new QTimer(this);
        connect(m_storeWatch, &QTimer::timeout, this, [this] {
            if (auto refreshed = refreshFromStore(); !refreshed)
                qCWarning(lcModelContext)
                    << "cannot read changes of another process:" << refreshed.error().description();
        });
    }
    m_storeWatch->start(intervalMs);
}

Expected<bool, StoreError> ModelContext::refreshFromStore()
{
    // data_version changes only when another connection commits.
    auto version = dataVersion();
    if (!version)
        return Unexpected{version.error()};
    if (*version == m_dataVersion)
        return false;
    m_dataVersion = *version;
    QScopedValueRollback restoring(m_restoring, true);
    for (RecordType type : {RecordType::group, RecordType::tag, RecordType::server}) {
        if (auto refreshed = refreshType(type); !refreshed)
            return Unexpected{refreshed.error()};
    }
    if (auto linked = refreshServerTags(); !linked)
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
        if (!record) {
            added.append(materialize(table, *statement));
        } else if (!hasPendingChanges(record)) {
            const auto &columns = table.columns();
            for (std::size_t i = 0; i < columns.size(); ++i)
                columns[i]->read(*record, *statement, int(i) + 1, m_resolve);
        }
    }
    if (step == SqliteStatement::Step::failed)
        return Unexpected{m_database.lastError(StoreError::Kind::readFailed)};

    // Rows another process deleted; records this context changed or deleted itself stay as they are.
    const std::vector<Record *> known = extent(type).ordered;
    for (Record *record : known) {
        if (record->m_tracking.persisted && !hasPendingChanges(record) &&
            !inFile.contains(record->storeKey())) {
            if (auto *server = qobject_cast<Server *>(record)) {
                for (SessionRecord *session : QList<SessionRecord *>(server->m_sessions))
                    dropRemoved(session);
            }
            dropRemoved(record);
        }
    }
    for (Record *record : std::as_const(added))
        emit recordInserted(record);
    return {};
}

void ModelContext::dropRemoved(Record *record)
{
    record->m_tracking.state = Record::Tracking::deleted;
    detachRelations(record);
    emit recordRemoved(record);
    forget(record);
}

Expected<void, StoreError> ModelContext::refreshServerTags()
{
    auto statement = m_database.prepare("SELECT serverPk, tagPk FROM serverTags ORDER BY serverPk, position");
    if (!statement)
        return Unexpected{statement.error()};
    QHash<qint64, QList<Tag *>> tagsOf;
    SqliteStatement::Step step;
    while ((step = statement->step()) == SqliteStatement::Step::row) {
        if (auto *tag = static_cast<Tag *>(resolve(RecordType::tag, statement->int64(1))))
            tagsOf[statement->int64(0)].append(tag);
    }
    if (step == SqliteStatement::Step::failed)
        return Unexpected{m_database.lastError(StoreError::Kind::readFailed)};
    for (Record *record : extent(RecordType::server).ordered) {
        if (record->m_tracking.persisted && !hasPendingChanges(record))
            static_cast<Server *>(record)->setTags(tagsOf.value(record->storeKey()));
    }
    return {};
}

// Session records are read per server when asked for: loaded ones are read again or dropped, and
// each server's history is asked for afresh the next time, which brings in new rows.
Expected<void, StoreError> ModelContext::refreshSessions()
{
    const Table &table = Table::of(RecordType::session);
    const QList<Record *> loaded = extent(RecordType::session).byKey.values();
    for (Record *record : loaded) {
        if (!record->m_tracking.persisted || hasPendingChanges(record))
            continue;
        auto statement = m_database.prepare(table.selectSql() + " WHERE pk = ?");
        if (!statement)
            return Unexpected{statement.error()};
        statement->bindInt64(1, record->storeKey());
        const SqliteStatement::Step step = statement->step();
        if (step == SqliteStatement::Step::failed)
            return Unexpected{m_database.lastError(StoreError::Kind::readFailed)};
        if (step == SqliteStatement::Step::done) {
            dropRemoved(record);
            continue;
        }
        const auto &columns = table.columns();
        for (std::size_t i = 0; i < columns.size(); ++i)
            columns[i]->read(*record, *statement, int(i) + 1, m_resolve);
    }
    for (Record *record : extent(RecordType::server).ordered) {
        auto *server = static_cast<Server *>(record);
        if (server->m_sessionsLoaded && server->m_tracking.persisted) {
            server->m_sessionsLoaded = false;
            emit server->sessionsChanged();
        }
    }
    return {};
}
