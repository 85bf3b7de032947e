#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// Reads the typed fields of one object of a backup file. Any field that is missing when required,
// or present with a value of the wrong type, marks the whole reader as failed; the caller checks
// ok() once at the end instead of after every field. An absent key and a null value are alike.
class JsonFieldReader {
public:
    explicit JsonFieldReader(const QJsonObject &object) : m_object(object) {}

    bool ok() const { return m_ok; }

    QString string(QLatin1StringView key);
    std::optional<QString> optionalString(QLatin1StringView key);
    qint64 integer(QLatin1StringView key);
    std::optional<qint64> optionalInteger(QLatin1StringView key);
    QDateTime date(QLatin1StringView key);
    std::optional<QDateTime> optionalDate(QLatin1StringView key);
    QUuid uuid(QLatin1StringView key);
    std::optional<QUuid> optionalUuid(QLatin1StringView key);
    QList<QUuid> uuids(QLatin1StringView key);
    QJsonArray objects(QLatin1StringView key);

    // The single value forms, shared with arrays of identifiers.
    static std::optional<qint64> toInteger(const QJsonValue &value);
    static std::optional<QDateTime> toDate(const QJsonValue &value);
    static std::optional<QUuid> toUuid(const QJsonValue &value);

private:
    struct Field {
        QJsonValue value;
        bool absent;
    };

    Field field(QLatin1StringView key) const;
    // The converted value, or a default one that marks the reader as failed.
    template <typename T> T take(const std::optional<T> &converted);
    template <typename T, typename Convert> T required(QLatin1StringView key, Convert convert);
    template <typename T, typename Convert> std::optional<T> optional(QLatin1StringView key, Convert convert);

    QJsonObject m_object;
    bool m_ok = true;
};
