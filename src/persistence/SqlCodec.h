/*
 * Maps each record value type to SQLite parameter and column calls, so callers can write
 * bind(statement, index, value) and read<T>(statement, column) without naming how the type is
 * stored. Optional values wrap any of these types: an absent value binds NULL, and a NULL column
 * reads as nullopt before the inner reader is reached. A column must be written and read with the
 * same type, since a UUID is parsed back from the text it was bound as and a date is rebuilt from
 * the integer milliseconds.
 */
#pragma once

#include "persistence/SqliteStatement.h"

#include <QDateTime>
#include <QUuid>

#include <array>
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

// A qint32 is widened to a 64-bit binding; Reader<qint32> narrows it back when read.
inline void bind(SqliteStatement &statement, int index, qint32 value)
{
    statement.bindInt64(index, value);
}

// The upper-case text of a UUID ("0F8FAD5B-D9CB-469F-A165-70867728950E"), made without the three
// strings QUuid's own text would take: an import writes millions.
inline std::array<char, 36> uuidText(const QUuid &value)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::array<char, 36> text{};
    std::size_t at = 0;
    // Writes the low digits*4 bits of number as hex, most significant nibble first, and advances
    // at; put(0x1A, 2) writes '1', 'A' and moves at by 2.
    const auto put = [&](quint64 number, int digits) {
        for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
            text[at++] = hex[(number >> shift) & 0xF];
    };
    // Groups of 8, 4, 4, 4 and 12 digits plus four dashes fill exactly 36 characters, so at ends
    // at 36 and the array has no terminator.
    put(value.data1, 8);
    text[at++] = '-';
    put(value.data2, 4);
    text[at++] = '-';
    put(value.data3, 4);
    text[at++] = '-';
    // The fourth group is the first two bytes of data4 joined into one 16-bit number, high byte
    // first.
    put((quint64(value.data4[0]) << 8) | value.data4[1], 4);
    text[at++] = '-';
    // The remaining six bytes, two digits each, make the final 12-digit group.
    for (int i = 2; i < 8; ++i)
        put(value.data4[i], 2);
    return text;
}

inline void bind(SqliteStatement &statement, int index, const QUuid &value)
{
    // The text lives in this local array; bindUtf8 has SQLite copy it, so the array may go when
    // this function returns.
    const std::array<char, 36> text = uuidText(value);
    statement.bindUtf8(index, QByteArrayView(text.data(), qsizetype(text.size())));
}

inline void bind(SqliteStatement &statement, int index, const QDateTime &value)
{
    // Only the instant is kept, not the time zone; Reader<QDateTime> rebuilds it in UTC.
    statement.bindInt64(index, value.toMSecsSinceEpoch());
}

template <typename T> void bind(SqliteStatement &statement, int index, const std::optional<T> &value)
{
    if (value)
        bind(statement, index, *value);
    else
        statement.bindNull(index);
}

// Only the specializations below define read, so reading any other type fails to compile.
template <typename T> struct Reader;

template <> struct Reader<QString> {
    static QString read(const SqliteStatement &statement, int column) { return statement.text(column); }
};

template <> struct Reader<qint64> {
    static qint64 read(const SqliteStatement &statement, int column) { return statement.int64(column); }
};

template <> struct Reader<qint32> {
    static qint32 read(const SqliteStatement &statement, int column)
    {
        return qint32(statement.int64(column));
    }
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
        // NULL is tested first because the inner readers would turn a NULL column into 0 or empty
        // text instead of absent.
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
