#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// The user's preferences domain: one JSON object in one file, which keeps value types (a number
// stays a number, a text a text). Read once, and only from a regular file of sensible size (else
// the defaults apply); every change rewrites the whole file atomically, so a damaged file is
// replaced by a valid one at the next write. A link is followed and the file it leads to
// rewritten; a device or FIFO is never replaced.
class Preferences {
public:
    explicit Preferences(QString path);

    // $XDG_CONFIG_HOME/Tidewick/settings.json (by default ~/.config/Tidewick/settings.json).
    static QString defaultLocation();

    QString path() const { return m_path; }
    // Undefined when the key is absent.
    QJsonValue value(const QString &key) const { return m_values.value(key); }
    void setValue(const QString &key, const QJsonValue &value);

private:
    void write() const;

    QString m_path;
    QJsonObject m_values;
};
