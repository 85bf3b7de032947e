#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// Builds one object of a backup file: dates in whole-second UTC with "Z", identifiers in upper
// case, and optional values left out when they are empty (never written as null).
class JsonFieldWriter {
public:
    void set(QLatin1StringView key, const QString &value) { m_object.insert(key, value); }
    void set(QLatin1StringView key, qint64 value) { m_object.insert(key, value); }
    void set(QLatin1StringView key, const QDateTime &value) { m_object.insert(key, dateText(value)); }
    void set(QLatin1StringView key, const QUuid &value) { m_object.insert(key, uuidText(value)); }
    void set(QLatin1StringView key, const QList<QUuid> &values);
    void set(QLatin1StringView key, const QJsonArray &values);

    template <typename T> void set(QLatin1StringView key, const std::optional<T> &value)
    {
        if (value)
            set(key, *value);
    }

    QJsonObject object() const { return m_object; }

    static QString dateText(const QDateTime &date);
    static QString uuidText(const QUuid &id);

private:
    QJsonObject m_object;
};
