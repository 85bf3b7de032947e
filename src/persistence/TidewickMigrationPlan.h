#pragma once

#include "models/Expected.h"
#include "persistence/StoreError.h"

#include <span>

class SqliteDatabase;

// The store's schema versions in order. The number is kept in the file's user_version; each
// version's step brings a file from the previous version to it. The missing steps are applied
// together in one write transaction.
struct SchemaVersion {
    int number;
    const char *identifier;
    const char *migrationSql;
};

namespace TidewickMigrationPlan {

std::span<const SchemaVersion> versions();
const SchemaVersion &current();

// Reads the file's version and applies the missing steps, and makes sure identifiers are unique.
// Refuses, without writing anything, a file that is not ours or that a newer version wrote.
// Several processes may open a new or older file at once: the one that gets the write lock first
// upgrades it, the others find it done.
Expected<void, StoreError> migrate(SqliteDatabase &database);

} // namespace TidewickMigrationPlan
