/*
 * Wraps one sqlite3_stmt for binding, stepping and reading columns, and its ownership decides the
 * cleanup. A borrowed statement from the database's cache is reset and its bindings cleared on
 * destruction, so the next prepare of the same SQL gets it fresh; an owned one is finalized. A
 * move empties the source, so that cleanup happens only once.
 */
#include "persistence/SqliteStatement.h"

#include <sqlite3.h>

SqliteStatement::SqliteStatement(sqlite3_stmt *statement, Ownership ownership)
    : m_statement(statement), m_ownership(ownership)
{
}

SqliteStatement::~SqliteStatement()
{
    // A moved-from handle has nothing left to clean up.
    if (!m_statement)
        return;
    if (m_ownership == Ownership::owned) {
        sqlite3_finalize(m_statement);
        return;
    }
    // Clearing the bindings as well keeps one user's parameters from staying bound for the next
    // user of the cached statement.
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
}

SqliteStatement::SqliteStatement(SqliteStatement &&other) noexcept
    : m_statement(other.m_statement), m_ownership(other.m_ownership)
{
    other.m_statement = nullptr;
}

void SqliteStatement::bindNull(int index)
{
    sqlite3_bind_null(m_statement, index);
}

void SqliteStatement::bindInt64(int index, qint64 value)
{
    sqlite3_bind_int64(m_statement, index, value);
}

void SqliteStatement::bindText(int index, const QString &value)
{
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 is destroyed when
    // this function returns.
    sqlite3_bind_text(m_statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void SqliteStatement::bindUtf8(int index, QByteArrayView value)
{
    sqlite3_bind_text(m_statement, index, value.data(), int(value.size()), SQLITE_TRANSIENT);
}

SqliteStatement::Step SqliteStatement::step()
{
    // Every result other than a row or done counts as failed; the details are then read through
    // the database's lastError.
    switch (sqlite3_step(m_statement)) {
    case SQLITE_ROW:
        return Step::row;
    case SQLITE_DONE:
        return Step::done;
    default:
        return Step::failed;
    }
}

bool SqliteStatement::run()
{
    Step result = step();
    // Rows are stepped past and thrown away, so run suits statements whose answer is not needed.
    while (result == Step::row)
        result = step();
    return result == Step::done;
}

bool SqliteStatement::isNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

qint64 SqliteStatement::int64(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

QString SqliteStatement::text(int column) const
{
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    // The text is fetched before its byte count so that the count is of the UTF-8 form; passing
    // the length keeps embedded zero bytes, and a NULL column gives empty text.
    return QString::fromUtf8(bytes, sqlite3_column_bytes(m_statement, column));
}
