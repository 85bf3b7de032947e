#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

class SessionRecord;

// The texts of the server detail made from plain values: a session row's start, duration, exit
// code and end reason (called by the rows' delegates, whose values arrive as QVariant, undefined
// for none), and the expiry and last connection against a given time, and the session rows newest
// first, for the detail's model.
class DetailFormat : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit DetailFormat(QObject *parent = nullptr) : QObject(parent) {}

    // "—", "59s", "1m", "1m 30s", "61m 1s".
    Q_INVOKABLE static QString durationText(const QVariant &seconds);
    // "exit 0"; without a code "exit —" in the sheet and nothing in the card.
    Q_INVOKABLE static QString exitText(const QVariant &code, bool inSheet);
    // Abbreviated date with a short time (card) or a standard time (sheet).
    Q_INVOKABLE static QString startText(const QDateTime &at, bool inSheet);
    Q_INVOKABLE static QString endReasonText(const QString &raw);

    // An expiry date counts from the start of the next day: today is not yet expired.
    static bool isExpired(const QDate &expiry, const QDate &today);
    // The numeric date, " · 已到期" appended once it has passed; "—" without one.
    static QString expiryText(const std::optional<QDateTime> &expiry, const QDate &today);
    // "上次连接 昨天" or "从未"; with `prefixed` false the bare relative text (information grid).
    static QString lastConnectionText(const std::optional<QDateTime> &at, const QDateTime &now,
                                      bool prefixed);
    // Newest first; `limit` < 0 keeps every record.
    static QList<SessionRecord *> newestFirst(QList<SessionRecord *> records, int limit);
};
