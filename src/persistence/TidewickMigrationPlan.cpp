#include "TidewickMigrationPlan.h"

#include "SqliteDatabase.h"
#include "SqliteStatement.h"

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

constexpr std::array<SchemaVersion, 1> plan{{
    {1, "1.0.0", schemaV1},
}};

Expected<qint64, StoreError> readInteger(SqliteDatabase &database, const char *sql)
{
    auto statement = database.prepare(sql);
    if (!statement)
        return Unexpected{statement.error()};
    if (statement->step() != SqliteStatement::Step::row)
        return Unexpected{database.lastError(StoreError::Kind::readFailed)};
    return statement->int64(0);
}

Expected<void, StoreError> applyStep(SqliteDatabase &database, const SchemaVersion &version)
{
    if (auto begun = database.execute("BEGIN IMMEDIATE", StoreError::Kind::writeFailed); !begun)
        return begun;
    const QByteArray sql = QByteArray(version.migrationSql) + "\nPRAGMA user_version = " +
                           QByteArray::number(version.number) + ";";
    if (auto applied = database.execute(sql.constData(), StoreError::Kind::writeFailed); !applied) {
        (void)database.execute("ROLLBACK", StoreError::Kind::writeFailed);
        return applied;
    }
    return database.execute("COMMIT", StoreError::Kind::writeFailed);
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
    auto fileVersion = readInteger(database, "PRAGMA user_version");
    if (!fileVersion)
        return Unexpected{fileVersion.error()};
    if (*fileVersion > current().number)
        return Unexpected{StoreError(StoreError::Kind::newerSchema, QString::number(*fileVersion))};
    if (*fileVersion < 0)
        return Unexpected{StoreError(StoreError::Kind::damaged)};
    if (*fileVersion == 0) {
        auto tableCount = readInteger(database, "SELECT count(*) FROM sqlite_schema");
        if (!tableCount)
            return Unexpected{tableCount.error()};
        if (*tableCount > 0)
            return Unexpected{StoreError(StoreError::Kind::damaged)};
    }

    if (auto wal = database.execute("PRAGMA journal_mode = WAL", StoreError::Kind::cannotOpen); !wal)
        return wal;
    if (auto settings = database.execute("PRAGMA synchronous = NORMAL; PRAGMA foreign_keys = ON",
                                         StoreError::Kind::cannotOpen);
        !settings) {
        return settings;
    }

    for (const SchemaVersion &version : plan) {
        if (version.number <= *fileVersion)
            continue;
        if (auto step = applyStep(database, version); !step)
            return step;
    }
    return {};
}

} // namespace TidewickMigrationPlan
