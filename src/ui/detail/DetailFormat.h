#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <algorithm>
#include <optional>

class Server;
class SessionRecord;
Q_MOC_INCLUDE("models/Server.h")
Q_MOC_INCLUDE("models/SessionRecord.h")

// The texts of the server detail: session durations and exit codes, start times, the expiry date
// and whether it has passed, the last connection, and the session rows newest first.
class DetailFormat : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit DetailFormat(QObject *parent = nullptr) : QObject(parent) {}

    // "—", "59s", "1m", "1m 30s", "61m 1s".
    static QString duration(std::optional<qint64> seconds);
    // "exit 0"; without a code "exit —" in the sheet and nothing in the card.
    static QString exitText(std::optional<int> code, bool inSheet);
    // An expiry date counts from the start of the next day: today is not yet expired.
    static bool isExpired(const QDate &expiry, const QDate &today);
    // The numeric date, " · 已到期" appended once it has passed; "—" without one.
    static QString expiryText(const std::optional<QDateTime> &expiry, const QDate &today);
    // "上次连接 昨天" or "从未"; with `prefixed` false the bare relative text (information grid).
    static QString lastConnection(const std::optional<QDateTime> &at, const QDateTime &now, bool prefixed);
    // Abbreviated date with a short time (card) or a standard time (sheet).
    static QString startText(const QDateTime &at, bool inSheet);
    // Newest first; `limit` < 0 keeps every record.
    static QList<SessionRecord *> newestFirst(QList<SessionRecord *> records, int limit);

    Q_INVOKABLE QString durationText(const QVariant &seconds) const;
    Q_INVOKABLE QString exitLabel(const QVariant &code, bool inSheet) const;
    Q_INVOKABLE QString startLabel(const QDateTime &at, bool inSheet) const;
    Q_INVOKABLE QString endReasonLabel(const QString &raw) const;
    // Relative to `now`: the views pass the minute clock's, so the texts turn with it.
    Q_INVOKABLE QString expiry(Server *server, const QDateTime &now) const;
    Q_INVOKABLE bool expired(Server *server, const QDateTime &now) const;
    Q_INVOKABLE QString lastConnectionText(Server *server, bool prefixed, const QDateTime &now) const;
    Q_INVOKABLE QList<SessionRecord *> sessions(Server *server, int limit) const;
    // The stored key path as entered, or empty when none is set.
    Q_INVOKABLE QString keyPath(Server *server) const;
    // "有说明": the notes hold something besides white space and line breaks.
    // Stops at the first visible character: a note may be megabytes long.
    Q_INVOKABLE bool hasNotes(const QString &notes) const
    {
        return std::any_of(notes.cbegin(), notes.cend(),
                           [](QChar character) { return !character.isSpace(); });
    }
};
