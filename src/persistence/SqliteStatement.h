#pragma once

#include <QByteArray>
#include <QString>

struct sqlite3_stmt;

// A prepared statement. Parameters are numbered from 1, result columns from 0, as in SQLite
// itself. A borrowed (cached) statement is reset when this handle goes away, so it can be
// reused; an owned one is finalized.
class SqliteStatement {
public:
    enum class Step { row, done, failed };
    enum class Ownership { borrowed, owned };

    explicit SqliteStatement(sqlite3_stmt *statement, Ownership ownership = Ownership::borrowed);
    ~SqliteStatement();
    SqliteStatement(SqliteStatement &&other) noexcept;
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;
    SqliteStatement &operator=(SqliteStatement &&) = delete;

    void bindNull(int index);
    void bindInt64(int index, qint64 value);
    void bindText(int index, const QString &value);
    // Text already in UTF-8, copied by SQLite.
    void bindUtf8(int index, QByteArrayView value);

    Step step();
    // Steps to the end; true when every step succeeded.
    bool run();

    bool isNull(int column) const;
    qint64 int64(int column) const;
    QString text(int column) const;

private:
    sqlite3_stmt *m_statement;
    Ownership m_ownership;
};
