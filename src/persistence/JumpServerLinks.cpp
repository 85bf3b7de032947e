/*
 * Reads and writes the servers table's jumpServerPk column on its own, by store key. readAll
 * gathers every link into a map from server key to jump-host key. read fetches the link of one
 * server, and write sets or clears it. Each function prepares its own statement, and a failure to
 * prepare, step or run is returned as a StoreError instead of a value.
 */
#include "persistence/JumpServerLinks.h"

#include "persistence/SqliteDatabase.h"
#include "persistence/SqliteStatement.h"

namespace JumpServerLinks {

Expected<QHash<qint64, qint64>, StoreError> readAll(SqliteDatabase &database)
{
    auto statement = database.prepare("SELECT pk, jumpServerPk FROM servers WHERE jumpServerPk IS NOT NULL");
    if (!statement)
        return Unexpected{statement.error()};
    QHash<qint64, qint64> links;
    SqliteStatement::Step step;
    // Stepping stops at the first result that is not a row; only a failed step becomes an error.
    while ((step = statement->step()) == SqliteStatement::Step::row)
        links.insert(statement->int64(0), statement->int64(1));
    if (step == SqliteStatement::Step::failed)
        return Unexpected{database.lastError(StoreError::Kind::readFailed)};
    return links;
}

Expected<std::optional<qint64>, StoreError> read(SqliteDatabase &database, qint64 serverKey)
{
    auto statement = database.prepare("SELECT jumpServerPk FROM servers WHERE pk = ?");
    if (!statement)
        return Unexpected{statement.error()};
    statement->bindInt64(1, serverKey);
    // A key with no matching row also lands here and is reported as a read failure.
    if (statement->step() != SqliteStatement::Step::row)
        return Unexpected{database.lastError(StoreError::Kind::readFailed)};
    // NULL means the server names no jump host. That gives an empty optional inside a successful
    // result, which is distinct from an error.
    if (statement->isNull(0))
        return std::optional<qint64>();
    return std::optional<qint64>(statement->int64(0));
}

Expected<void, StoreError> write(SqliteDatabase &database, qint64 serverKey, std::optional<qint64> jumpKey)
{
    auto statement = database.prepare("UPDATE servers SET jumpServerPk = ? WHERE pk = ?");
    if (!statement)
        return Unexpected{statement.error()};
    // nullopt clears the link by storing NULL.
    if (jumpKey)
        statement->bindInt64(1, *jumpKey);
    else
        statement->bindNull(1);
    statement->bindInt64(2, serverKey);
    if (!statement->run())
        return Unexpected{database.lastError(StoreError::Kind::writeFailed)};
    return {};
}

} // namespace JumpServerLinks
