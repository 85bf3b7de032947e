#pragma once

#include "Expected.h"
#include "StoreError.h"

#include <span>

class SqliteDatabase;

// The store's schema versions in order. The number is kept in the file's user_version; each
// version's step brings a file from the previous version to it, in one transaction.
struct SchemaVersion {
    int number;
    const char *identifier;
    const char *migrationSql;
};

namespace TidewickMigrationPlan {

std::span<const SchemaVersion> versions();
const SchemaVersion &current();

// Reads the file's version and applies the missing steps. Refuses, without writing anything, a
// file that is not ours or that a newer version wrote.
Expected<void, StoreError> migrate(SqliteDatabase &database);

} // namespace TidewickMigrationPlan
