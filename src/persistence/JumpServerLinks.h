#pragma once

#include "models/Expected.h"
#include "persistence/StoreError.h"

#include <QHash>

#include <optional>

class SqliteDatabase;

// The servers' jump-host relation in the store: servers.jumpServerPk names another row of the same
// table. It is read and written apart from the other columns, after every row of a load or a save:
// a server may name one that comes later in the file, or one inserted in the same save.
namespace JumpServerLinks {

// Every server that names a jump host: its key, and the jump host's key.
Expected<QHash<qint64, qint64>, StoreError> readAll(SqliteDatabase &database);
// The jump host's key of one server, if it names one.
Expected<std::optional<qint64>, StoreError> read(SqliteDatabase &database, qint64 serverKey);
Expected<void, StoreError> write(SqliteDatabase &database, qint64 serverKey, std::optional<qint64> jumpKey);

} // namespace JumpServerLinks
