#pragma once

#include "models/Expected.h"
#include "persistence/StoreError.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;
class SqliteStatement;

// One connection to an SQLite file (or to memory), with prepared statements kept for reuse.
class SqliteDatabase {
public:
    static constexpr const char *inMemoryPath = ":memory:";

    static Expected<std::unique_ptr<SqliteDatabase>, StoreError> open(const QString &path);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase &) = delete;
    SqliteDatabase &operator=(const SqliteDatabase &) = delete;

    Expected<void, StoreError> execute(const char *sql, StoreError::Kind failureKind);

    // A cached statement, reset and ready for binding. Valid until the database is destroyed.
    Expected<SqliteStatement, StoreError> prepare(const QByteArray &sql);
    // The integer a query of one row and one column answers (a pragma, a count).
    Expected<qint64, StoreError> readInteger(const QByteArray &sql);

    // The row id SQLite gave the last row this connection inserted.
    qint64 lastInsertedRowId() const;

    // Whether the last failure was a row refused by a unique index.
    bool lastFailureIsUniqueConstraint() const;

    // The connection's last failure as a store error of the given kind (or a more precise one).
    StoreError lastError(StoreError::Kind kind) const;

private:
    explicit SqliteDatabase(sqlite3 *handle);

    sqlite3 *m_handle;
    QHash<QByteArray, sqlite3_stmt *> m_statements;
};
