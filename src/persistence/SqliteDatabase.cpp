/*
 * Opens one SQLite connection and owns its handle along with a cache of prepared statements keyed
 * by their SQL text. Statements handed out from the cache are borrowed, so SqliteStatement resets
 * them instead of finalizing them, and the destructor finalizes every cached one before closing
 * the connection. Failures become StoreError through lastError, which reads the connection's
 * current extended code and message, so it has to be called right after the failing call, before
 * another call on the connection replaces them.
 */
#include "persistence/SqliteDatabase.h"

#include "persistence/SqliteStatement.h"

#include <sqlite3.h>

namespace {
// How long a locked file is retried before a call fails with SQLITE_BUSY, which fromSqlite maps to
// Kind::busy.
constexpr int busyTimeoutMs = 5000;
}

Expected<std::unique_ptr<SqliteDatabase>, StoreError> SqliteDatabase::open(const QString &path)
{
    sqlite3 *handle = nullptr;
    // With NOMUTEX the connection does no locking of its own, so one thread at a time must use it.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    const int result = sqlite3_open_v2(path.toUtf8().constData(), &handle, flags, nullptr);
    if (result != SQLITE_OK) {
        // SQLite may hand back a handle even when opening fails; its message is read before the
        // handle is closed.
        const QString message = handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QString();
        sqlite3_close(handle);
        return Unexpected{StoreError::fromSqlite(result, message, StoreError::Kind::cannotOpen)};
    }
    // Extended codes let lastFailureIsUniqueConstraint tell SQLITE_CONSTRAINT_UNIQUE apart from
    // other constraint failures.
    sqlite3_extended_result_codes(handle, 1);
    sqlite3_busy_timeout(handle, busyTimeoutMs);
    return std::unique_ptr<SqliteDatabase>(new SqliteDatabase(handle));
}

SqliteDatabase::SqliteDatabase(sqlite3 *handle) : m_handle(handle)
{
}

SqliteDatabase::~SqliteDatabase()
{
    // Cached statements are finalized before the connection is closed.
    for (sqlite3_stmt *statement : std::as_const(m_statements))
        sqlite3_finalize(statement);
    sqlite3_close(m_handle);
}

Expected<void, StoreError> SqliteDatabase::execute(const char *sql, StoreError::Kind failureKind)
{
    if (sqlite3_exec(m_handle, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        return Unexpected{lastError(failureKind)};
    return {};
}

Expected<SqliteStatement, StoreError> SqliteDatabase::prepare(const QByteArray &sql)
{
    auto cached = m_statements.constFind(sql);
    // A cached statement is reused only while it is not mid-step; sqlite3_stmt_busy stays true
    // from a row step until its reset.
    const bool cachedIsFree = cached != m_statements.constEnd() && !sqlite3_stmt_busy(*cached);
    if (cachedIsFree)
        return SqliteStatement(*cached);
    // The same query may be asked for while it is still being stepped through (a signal handler
    // that fetches during a fetch): that caller gets a statement of its own.
    const bool cache = cached == m_statements.constEnd();
    sqlite3_stmt *statement = nullptr;
    // Only SQL seen for the first time is prepared persistent and cached; a second copy made while
    // the cached one is busy is owned by the caller and finalized with its handle, so the cache
    // keeps one statement per text.
    if (sqlite3_prepare_v3(m_handle, sql.constData(), int(sql.size()), cache ? SQLITE_PREPARE_PERSISTENT : 0,
                           &statement, nullptr) != SQLITE_OK) {
        return Unexpected{lastError(StoreError::Kind::readFailed)};
    }
    if (!cache)
        return SqliteStatement(statement, SqliteStatement::Ownership::owned);
    m_statements.insert(sql, statement);
    return SqliteStatement(statement);
}

Expected<qint64, StoreError> SqliteDatabase::readInteger(const QByteArray &sql)
{
    auto statement = prepare(sql);
    if (!statement)
        return Unexpected{statement.error()};
    // Anything but a row, an empty answer included, is reported as readFailed.
    if (statement->step() != SqliteStatement::Step::row)
        return Unexpected{lastError(StoreError::Kind::readFailed)};
    return statement->int64(0);
}

qint64 SqliteDatabase::lastInsertedRowId() const
{
    return sqlite3_last_insert_rowid(m_handle);
}

bool SqliteDatabase::lastFailureIsUniqueConstraint() const
{
    return sqlite3_extended_errcode(m_handle) == SQLITE_CONSTRAINT_UNIQUE;
}

StoreError SqliteDatabase::lastError(StoreError::Kind kind) const
{
    return StoreError::fromSqlite(sqlite3_extended_errcode(m_handle),
                                  QString::fromUtf8(sqlite3_errmsg(m_handle)), kind);
}
