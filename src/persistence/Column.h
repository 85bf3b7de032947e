#pragma once

#include "models/Record.h"
#include "persistence/SqlCodec.h"

#include <QByteArray>
#include <QVariant>

#include <functional>
#include <optional>
#include <type_traits>

// Finds a record of the store by its type and store key; null when there is none.
using RecordResolver = std::function<Record *(RecordType, qint64)>;

// One stored property of a record type: how it is written to a row, read back from one, matched
// by an equality predicate and ordered by a sort.
class Column {
public:
    Column(QByteArray property, QByteArray sqlName)
        : m_property(std::move(property)), m_sqlName(std::move(sqlName))
    {
    }
    virtual ~Column() = default;

    // The name predicates and sorts use.
    const QByteArray &property() const { return m_property; }
    const QByteArray &sqlName() const { return m_sqlName; }
    // What a select of the record's row names for it, and how an update sets it.
    virtual QByteArray selectExpression() const { return m_sqlName; }
    virtual QByteArray assignment() const { return m_sqlName + " = ?"; }

    virtual void bind(const Record &record, SqliteStatement &statement, int index) const = 0;
    virtual void read(Record &record, const SqliteStatement &statement, int column,
                      const RecordResolver &resolve) const = 0;
    // An invalid QVariant stands for "absent".
    virtual bool matches(const Record &record, const QVariant &value) const = 0;
    virtual void bindValue(const QVariant &value, SqliteStatement &statement, int index) const = 0;
    virtual bool lessThan(const Record &left, const Record &right) const = 0;

private:
    QByteArray m_property;
    QByteArray m_sqlName;
};

namespace ColumnDetail {
template <typename T> struct IsOptional : std::false_type {
};
template <typename T> struct IsOptional<std::optional<T>> : std::true_type {
};

// Converts a predicate's value to the column's type; false when it cannot stand for one.
template <typename T> bool convert(const QVariant &value, T &converted)
{
    if constexpr (IsOptional<T>::value) {
        converted = value.isValid() ? T{value.value<typename T::value_type>()} : T{};
        return true;
    } else {
        if (!value.isValid() || !value.canConvert<T>())
            return false;
        converted = value.value<T>();
        return true;
    }
}
} // namespace ColumnDetail

// A plain value property, read and written through the record's getter and setter.
template <typename R, auto Get, auto Set> class PropertyColumn final : public Column {
public:
    using Value = std::remove_cvref_t<std::invoke_result_t<decltype(Get), const R &>>;

    explicit PropertyColumn(const QByteArray &name) : Column(name, name) {}

    void bind(const Record &record, SqliteStatement &statement, int index) const override
    {
        SqlCodec::bind(statement, index, get(record));
    }
    void read(Record &record, const SqliteStatement &statement, int column,
              const RecordResolver &) const override
    {
        (static_cast<R &>(record).*Set)(SqlCodec::read<Value>(statement, column));
    }
    bool matches(const Record &record, const QVariant &value) const override
    {
        Value wanted{};
        return ColumnDetail::convert(value, wanted) && get(record) == wanted;
    }
    void bindValue(const QVariant &value, SqliteStatement &statement, int index) const override
    {
        Value wanted{};
        if (ColumnDetail::convert(value, wanted))
            SqlCodec::bind(statement, index, wanted);
        else
            statement.bindNull(index);
    }
    bool lessThan(const Record &left, const Record &right) const override { return get(left) < get(right); }

private:
    static Value get(const Record &record) { return (static_cast<const R &>(record).*Get)(); }
};

// A to-one relationship, stored as the related record's store key. Predicates compare it with a
// record (or with "absent").
template <typename R, typename Target, auto Get, auto Set> class RelationColumn final : public Column {
public:
    RelationColumn(const QByteArray &property, const QByteArray &sqlName) : Column(property, sqlName) {}

    void bind(const Record &record, SqliteStatement &statement, int index) const override
    {
        bindKey(get(record), statement, index);
    }
    void read(Record &record, const SqliteStatement &statement, int column,
              const RecordResolver &resolve) const override
    {
        Target *target = nullptr;
        if (!statement.isNull(column))
            target = static_cast<Target *>(resolve(Target::staticType, statement.int64(column)));
        (static_cast<R &>(record).*Set)(target);
    }
    bool matches(const Record &record, const QVariant &value) const override
    {
        return get(record) == value.value<QObject *>();
    }
    void bindValue(const QVariant &value, SqliteStatement &statement, int index) const override
    {
        bindKey(qobject_cast<Record *>(value.value<QObject *>()), statement, index);
    }
    bool lessThan(const Record &left, const Record &right) const override
    {
        return keyOf(get(left)) < keyOf(get(right));
    }

private:
    static Target *get(const Record &record) { return (static_cast<const R &>(record).*Get)(); }
    static qint64 keyOf(const Record *target) { return target ? target->storeKey() : 0; }
    static void bindKey(const Record *target, SqliteStatement &statement, int index)
    {
        if (target)
            statement.bindInt64(index, target->storeKey());
        else
            statement.bindNull(index);
    }
};

// A value that can be large and is seldom needed (a server's note). A row read with its record
// leaves it out (the select names NULL in its place) and the record reads it from the store the
// first time it is asked for; reading the row again has the record read it again if it holds it.
// An update writes it only when the record holds it, so a value nobody read is never written back
// over one another process saved meanwhile.
//   Held: the value when the record holds it in memory, else nullopt (never reads the store).
//   Get, Set: the value, read from the store when not held; Set stores it as a change.
//   Reread: a row of the record was read, so the stored value may have changed.
template <typename R, auto Held, auto Get, auto Set, auto Reread> class DeferredColumn final : public Column {
public:
    explicit DeferredColumn(const QByteArray &name) : Column(name, name) {}

    QByteArray selectExpression() const override { return "NULL"; }
    QByteArray assignment() const override { return sqlName() + " = COALESCE(?, " + sqlName() + ")"; }

    void bind(const Record &record, SqliteStatement &statement, int index) const override
    {
        SqlCodec::bind(statement, index, (static_cast<const R &>(record).*Held)());
    }
    void read(Record &record, const SqliteStatement &, int, const RecordResolver &) const override
    {
        (static_cast<R &>(record).*Reread)();
    }
    bool matches(const Record &record, const QVariant &value) const override
    {
        return value.canConvert<QString>() && get(record) == value.toString();
    }
    void bindValue(const QVariant &value, SqliteStatement &statement, int index) const override
    {
        if (value.canConvert<QString>())
            SqlCodec::bind(statement, index, value.toString());
        else
            statement.bindNull(index);
    }
    bool lessThan(const Record &left, const Record &right) const override { return get(left) < get(right); }

private:
    static QString get(const Record &record) { return (static_cast<const R &>(record).*Get)(); }
};
