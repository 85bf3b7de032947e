#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// Writes a backup file as text, straight into one buffer: indented by four spaces with one member
// per line, text as UTF-8 with every "/" escaped, dates in whole-second UTC with "Z", identifiers
// in upper case, and optional values left out when empty (never written as null). Members must be
// given in sorted key order, which is the order the file promises.
class JsonFieldWriter {
public:
    void beginObject(QLatin1StringView key = {});
    void endObject();
    void beginArray(QLatin1StringView key);
    void endArray();

    void set(QLatin1StringView key, const QString &value);
    void set(QLatin1StringView key, qint64 value);
    void set(QLatin1StringView key, const QDateTime &value);
    void set(QLatin1StringView key, const QUuid &value);
    void set(QLatin1StringView key, const QList<QUuid> &values);

    template <typename T> void set(QLatin1StringView key, const std::optional<T> &value)
    {
        if (value)
            set(key, *value);
    }

    // The finished file; the writer is empty afterwards.
    QByteArray takeText();

private:
    struct Level {
        bool empty = true;
        QLatin1StringView lastKey;
    };

    // Starts a member of the current object (key given) or an element of the current array.
    void next(QLatin1StringView key);
    void open(char bracket);
    void close(char bracket);
    // Room for `extra` more bytes, growing the buffer geometrically: appending alone would
    // reallocate a large file far more often.
    void reserveFor(qsizetype extra);
    void appendIndent(qsizetype depth);
    void appendString(const QString &value);
    void appendDate(const QDateTime &date);
    void appendUuid(const QUuid &id);

    QByteArray m_text;
    QList<Level> m_levels;
};
