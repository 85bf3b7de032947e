#pragma once

#include "SqliteStatement.h"

#include <QDateTime>
#include <QUuid>

#include <optional>

// How record values are written to and read from the store file: texts as UTF-8, integers as
// integers, UUIDs as upper-case text, dates as UTC milliseconds since the epoch, absent as NULL.
namespace SqlCodec {

inline void bind(SqliteStatement &statement, int index, const QString &value)
{
    statement.bindText(index, value);
}

inline void bind(SqliteStatement &statement, int index, qint64 value)
{
    statement.bindInt64(index, value);
}

inline void bind(SqliteStatement &statement, int index, qint32 value)
{
    statement.bindInt64(index, value);
}

inline void bind(SqliteStatement &statement, int index, const QUuid &value)
{
    statement.bindText(index, value.toString(QUuid::WithoutBraces).toUpper());
}

inline void bind(SqliteStatement &statement, int index, const QDateTime &value)
{
    statement.bindInt64(index, value.toMSecsSinceEpoch());
}

template <typename T> void bind(SqliteStatement &statement, int index, const std::optional<T> &value)
{
    if (value)
        bind(statement, index, *value);
    else
        statement.bindNull(index);
}

template <typename T> struct Reader;

template <> struct Reader<QString> {
    static QString read(const SqliteStatement &statement, int column) { return statement.text(column); }
};

template <> struct Reader<qint64> {
    static qint64 read(const SqliteStatement &statement, int column) { return statement.int64(column); }
};

template <> struct Reader<qint32> {
    static qint32 read(const SqliteStatement &statement, int column) { return qint32(statement.int64(column)); }
};

template <> struct Reader<QUuid> {
    static QUuid read(const SqliteStatement &statement, int column)
    {
        return QUuid::fromString(statement.text(column));
    }
};

template <> struct Reader<QDateTime> {
    static QDateTime read(const SqliteStatement &statement, int column)
    {
        return QDateTime::fromMSecsSinceEpoch(statement.int64(column), Qt::UTC);
    }
};

template <typename T> struct Reader<std::optional<T>> {
    static std::optional<T> read(const SqliteStatement &statement, int column)
    {
        if (statement.isNull(column))
            return std::nullopt;
        return Reader<T>::read(statement, column);
    }
};

template <typename T> T read(const SqliteStatement &statement, int column)
{
    return Reader<T>::read(statement, column);
}

} // namespace SqlCodec
