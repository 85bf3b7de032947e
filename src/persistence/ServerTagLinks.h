#pragma once

#include "models/Expected.h"
#include "persistence/StoreError.h"

#include <QList>

#include <vector>

class SqliteDatabase;

// A server's row linked to one of its tags' rows.
struct ServerTagLink {
    qint64 serverKey;
    qint64 tagKey;
};

// The servers' tags in the store: the serverTags table links a server's row to its tags' rows, in
// the order the server holds them. They are read and written apart from the rows, after them: a
// server's row and its tags' rows need their keys first.
namespace ServerTagLinks {

// Every link, by server key and then in each server's order.
Expected<std::vector<ServerTagLink>, StoreError> readAll(SqliteDatabase &database);
// The links of one server, in its order.
Expected<std::vector<ServerTagLink>, StoreError> read(SqliteDatabase &database, qint64 serverKey);
// Links a server to its tags in order; `replace` lets go of the links it had (a new row has none).
Expected<void, StoreError> write(SqliteDatabase &database, qint64 serverKey, const QList<qint64> &tagKeys,
                                 bool replace);

} // namespace ServerTagLinks
