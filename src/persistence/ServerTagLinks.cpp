/*
 * Reads and writes the rows of serverTags, which link a server's key to a tag's key with a
 * position that keeps the server's tag order. Both reads share readLinks, which collects
 * (serverPk, tagPk) pairs until the statement ends. write clears a server's links first only when
 * asked to replace them, then inserts one row per tag. Nothing here opens a transaction, so rows
 * inserted before a failed one stay unless the caller's transaction is rolled back.
 */
#include "persistence/ServerTagLinks.h"

#include "persistence/SqliteDatabase.h"
#include "persistence/SqliteStatement.h"

namespace {

Expected<std::vector<ServerTagLink>, StoreError> readLinks(SqliteDatabase &database,
                                                           SqliteStatement &statement)
{
    std::vector<ServerTagLink> links;
    SqliteStatement::Step step;
    // Column 0 is serverPk and column 1 is tagPk, as the SELECTs list them.
    while ((step = statement.step()) == SqliteStatement::Step::row)
        links.push_back({statement.int64(0), statement.int64(1)});
    // A failure after some rows returns only the error; the rows already read are dropped.
    if (step == SqliteStatement::Step::failed)
        return Unexpected{database.lastError(StoreError::Kind::readFailed)};
    return links;
}

} // namespace

namespace ServerTagLinks {

Expected<std::vector<ServerTagLink>, StoreError> readAll(SqliteDatabase &database)
{
    auto statement = database.prepare("SELECT serverPk, tagPk FROM serverTags ORDER BY serverPk, position");
    if (!statement)
        return Unexpected{statement.error()};
    return readLinks(database, *statement);
}

Expected<std::vector<ServerTagLink>, StoreError> read(SqliteDatabase &database, qint64 serverKey)
{
    auto statement =
        database.prepare("SELECT serverPk, tagPk FROM serverTags WHERE serverPk = ? ORDER BY position");
    if (!statement)
        return Unexpected{statement.error()};
    statement->bindInt64(1, serverKey);
    return readLinks(database, *statement);
}

Expected<void, StoreError> write(SqliteDatabase &database, qint64 serverKey, const QList<qint64> &tagKeys,
                                 bool replace)
{
    if (replace) {
        auto clear = database.prepare("DELETE FROM serverTags WHERE serverPk = ?");
        if (!clear)
            return Unexpected{clear.error()};
        clear->bindInt64(1, serverKey);
        if (!clear->run())
            return Unexpected{database.lastError(StoreError::Kind::writeFailed)};
    }
    // The position is the index in tagKeys: keys {7, 3} give positions 0 and 1, and reads return
    // them in that order. An empty list with replace just clears the server's links.
    for (qsizetype position = 0; position < tagKeys.size(); ++position) {
        auto link = database.prepare("INSERT INTO serverTags (serverPk, tagPk, position) VALUES (?, ?, ?)");
        if (!link)
            return Unexpected{link.error()};
        link->bindInt64(1, serverKey);
        link->bindInt64(2, tagKeys[position]);
        link->bindInt64(3, position);
        if (!link->run())
            return Unexpected{database.lastError(StoreError::Kind::writeFailed)};
    }
    return {};
}

} // namespace ServerTagLinks
