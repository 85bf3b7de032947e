#include "persistence/TidewickMigrationPlan.h"

#include "persistence/SqlCodec.h"
#include "persistence/SqliteDatabase.h"
#include "persistence/SqliteStatement.h"

#include <array>

namespace {

// Schema 1.0.0. Never edit: a later version adds a step of its own.
constexpr const char *schemaV1 = R"sql(
CREATE TABLE serverGroups (
    pk INTEGER PRIMARY KEY,
    id TEXT NOT NULL,
    name TEXT NOT NULL,
    sortIndex INTEGER NOT NULL,
    colorHex TEXT
);
CREATE TABLE tags (
    pk INTEGER PRIMARY KEY,
    id TEXT NOT NULL,
    name TEXT NOT NULL
);
CREATE TABLE servers (
    pk INTEGER PRIMARY KEY,
    id TEXT NOT NULL,
    name TEXT NOT NULL,
    host TEXT NOT NULL,
    domain TEXT NOT NULL,
    port INTEGER NOT NULL,
    username TEXT NOT NULL,
    environmentRaw TEXT NOT NULL,
    authModeRaw TEXT NOT NULL,
    privateKeyPath TEXT,
    notes TEXT NOT NULL,
    owner TEXT NOT NULL,
    expiryDate INTEGER,
    osVersion TEXT NOT NULL,
    region TEXT NOT NULL,
    createdAt INTEGER NOT NULL,
    updatedAt INTEGER NOT NULL,
    lastConnectedAt INTEGER,
    lastProbeAt INTEGER,
    lastLatencyMs INTEGER,
    groupPk INTEGER REFERENCES serverGroups(pk) ON DELETE SET NULL
);
CREATE INDEX serversByGroup ON servers(groupPk);
CREATE TABLE serverTags (
    serverPk INTEGER NOT NULL REFERENCES servers(pk) ON DELETE CASCADE,
    tagPk INTEGER NOT NULL REFERENCES tags(pk) ON DELETE CASCADE,
    position INTEGER NOT NULL,
    PRIMARY KEY (serverPk, tagPk)
) WITHOUT ROWID;
CREATE INDEX serverTagsByTag ON serverTags(tagPk);
CREATE TABLE sessionRecords (
    pk INTEGER PRIMARY KEY,
    id TEXT NOT NULL,
    serverPk INTEGER REFERENCES servers(pk) ON DELETE CASCADE,
    startedAt INTEGER NOT NULL,
    endedAt INTEGER,
    durationSeconds INTEGER,
    exitCode INTEGER,
    endReasonRaw TEXT NOT NULL
);
CREATE INDEX sessionRecordsByServer ON sessionRecords(serverPk);
CREATE INDEX openSessionRecords ON sessionRecords(pk) WHERE endedAt IS NULL;
)sql";

// Schema 1.1.0: a server may name another as its jump host. A server whose jump host is deleted
// connects directly.
constexpr const char *schemaV2 = R"sql(
ALTER TABLE servers ADD COLUMN jumpServerPk INTEGER REFERENCES servers(pk) ON DELETE SET NULL;
CREATE INDEX serversByJumpServer ON servers(jumpServerPk);
)sql";

constexpr std::array<SchemaVersion, 2> plan{{
    {1, "1.0.0", schemaV1},
    {2, "1.1.0", schemaV2},
}};

// Identifiers are unique in every table: a server's identifier names its password in the keyring,
// so two servers sharing one would share (and delete) one password. These indexes are no schema
// version of their own: an earlier build reads and writes such a file as before and is only kept
// from writing duplicates, so the file stays at version 1 and open to it.
struct UniqueIdentifier {
    const char *table;
    const char *index;
};
constexpr std::array<UniqueIdentifier, 4> uniqueIdentifiers{{
    {"serverGroups", "serverGroupsById"},
    {"tags", "tagsById"},
    {"servers", "serversById"},
    {"sessionRecords", "sessionRecordsById"},
}};

// The file's version, and whether it holds anything. Read in one statement, so that both come from
// the same state of a file another process may be creating.
struct Header {
    qint64 version;
    bool empty;
};

Expected<Header, StoreError> readHeader(SqliteDatabase &database)
{
    auto statement = database.prepare("SELECT (SELECT user_version FROM pragma_user_version), "
                                      "NOT EXISTS (SELECT 1 FROM sqlite_schema)");
    if (!statement)
        return Unexpected{statement.error()};
    if (statement->step() != SqliteStatement::Step::row)
        return Unexpected{database.lastError(StoreError::Kind::readFailed)};
    return Header{statement->int64(0), statement->int64(1) != 0};
}

// Refuses a file that is not ours or that a newer version wrote.
Expected<void, StoreError> checkVersion(const Header &header)
{
    if (header.version > TidewickMigrationPlan::current().number)
        return Unexpected{StoreError(StoreError::Kind::newerSchema, QString::number(header.version))};
    if (header.version < 0 || (header.version == 0 && !header.empty))
        return Unexpected{StoreError(StoreError::Kind::damaged)};
    return {};
}

Expected<bool, StoreError> isUpToDate(SqliteDatabase &database, qint64 fileVersion)
{
    if (fileVersion < TidewickMigrationPlan::current().number)
        return false;
    QByteArray names;
    for (const UniqueIdentifier &unique : uniqueIdentifiers)
        names += (names.isEmpty() ? "'" : ", '") + QByteArray(unique.index) + "'";
    auto indexes = database.readInteger(
        "SELECT count(*) FROM sqlite_schema WHERE type = 'index' AND name IN (" + names + ")");
    if (!indexes)
        return Unexpected{indexes.error()};
    return *indexes == qint64(uniqueIdentifiers.size());
}

// A file written before identifiers were unique may hold the same identifier twice (two imports of
// one backup at once did that). The oldest row keeps it and every later one gets a fresh one: no
// row is lost, relationships (which go by row key) stay, and a password in the keyring stays with
// the server that had the identifier first; the others have none stored and ask for it.
Expected<void, StoreError> makeIdentifiersUnique(SqliteDatabase &database, const UniqueIdentifier &unique)
{
    const QByteArray table(unique.table);
    QList<qint64> duplicates;
    {
        auto statement = database.prepare("SELECT pk FROM " + table +
                                          " WHERE pk NOT IN (SELECT min(pk) FROM " + table + " GROUP BY id)");
        if (!statement)
            return Unexpected{statement.error()};
        SqliteStatement::Step step;
        while ((step = statement->step()) == SqliteStatement::Step::row)
            duplicates.append(statement->int64(0));
        if (step == SqliteStatement::Step::failed)
            return Unexpected{database.lastError(StoreError::Kind::readFailed)};
    }
    for (const qint64 key : std::as_const(duplicates)) {
        auto update = database.prepare("UPDATE " + table + " SET id = ? WHERE pk = ?");
        if (!update)
            return Unexpected{update.error()};
        SqlCodec::bind(*update, 1, QUuid::createUuid());
        update->bindInt64(2, key);
        if (!update->run())
            return Unexpected{database.lastError(StoreError::Kind::writeFailed)};
    }
    const QByteArray index =
        "CREATE UNIQUE INDEX IF NOT EXISTS " + QByteArray(unique.index) + " ON " + table + "(id)";
    return database.execute(index.constData(), StoreError::Kind::writeFailed);
}

// Runs inside the write transaction, so that no other process can create or upgrade the file
// between the version read here and the steps written after it.
Expected<void, StoreError> upgrade(SqliteDatabase &database)
{
    auto header = readHeader(database);
    if (!header)
        return Unexpected{header.error()};
    if (auto usable = checkVersion(*header); !usable)
        return usable;
    for (const SchemaVersion &version : plan) {
        if (version.number <= header->version)
            continue;
        const QByteArray sql = QByteArray(version.migrationSql) +
                               "\nPRAGMA user_version = " + QByteArray::number(version.number) + ";";
        if (auto applied = database.execute(sql.constData(), StoreError::Kind::writeFailed); !applied)
            return applied;
    }
    for (const UniqueIdentifier &unique : uniqueIdentifiers) {
        if (auto made = makeIdentifiersUnique(database, unique); !made)
            return made;
    }
    return {};
}

} // namespace

namespace TidewickMigrationPlan {

std::span<const SchemaVersion> versions()
{
    return plan;
}

const SchemaVersion &current()
{
    return plan.back();
}

Expected<void, StoreError> migrate(SqliteDatabase &database)
{
    // Reading the header first: a file that is not a database fails here, before any write.
    auto header = readHeader(database);
    if (!header)
        return Unexpected{header.error()};
    if (auto usable = checkVersion(*header); !usable)
        return usable;

    if (auto wal = database.execute("PRAGMA journal_mode = WAL", StoreError::Kind::cannotOpen); !wal)
        return wal;
    if (auto settings = database.execute("PRAGMA synchronous = NORMAL; PRAGMA foreign_keys = ON",
                                         StoreError::Kind::cannotOpen);
        !settings) {
        return settings;
    }

    auto upToDate = isUpToDate(database, header->version);
    if (!upToDate)
        return Unexpected{upToDate.error()};
    if (*upToDate)
        return {};
    // Another process may be creating or upgrading the same file at this moment: what it has
    // done by the time this one holds the lock is read again and not repeated.
    if (auto begun = database.execute("BEGIN IMMEDIATE", StoreError::Kind::writeFailed); !begun)
        return begun;
    if (auto upgraded = upgrade(database); !upgraded) {
        (void)database.execute("ROLLBACK", StoreError::Kind::writeFailed);
        return upgraded;
    }
    return database.execute("COMMIT", StoreError::Kind::writeFailed);
}

} // namespace TidewickMigrationPlan
