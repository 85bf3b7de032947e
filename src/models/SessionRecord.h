/*
 * Declares the record of one terminal session: its start time, optional end time, duration and
 * exit code, its end reason as a raw string, and the server it belongs to. The optional values
 * reach QML as QVariant through private getters. The server link changes only through setServer,
 * which keeps the server's own session list in step with it.
 */
#pragma once

#include "models/Record.h"
#include "models/SessionEndReason.h"

#include <QDateTime>
#include <QVariant>

#include <optional>

class Server;
Q_MOC_INCLUDE("models/Server.h")

// One terminal session opened to a server.
class SessionRecord : public Record {
    Q_OBJECT
    Q_PROPERTY(QDateTime startedAt READ startedAt WRITE setStartedAt NOTIFY startedAtChanged)
    Q_PROPERTY(QVariant endedAt READ endedAtVariant NOTIFY endedAtChanged)
    Q_PROPERTY(QVariant durationSeconds READ durationSecondsVariant NOTIFY durationSecondsChanged)
    Q_PROPERTY(QVariant exitCode READ exitCodeVariant NOTIFY exitCodeChanged)
    Q_PROPERTY(QString endReasonRaw READ endReasonRaw WRITE setEndReasonRaw NOTIFY endReasonRawChanged)
    Q_PROPERTY(Server *server READ server WRITE setServer NOTIFY serverChanged)

public:
    static constexpr RecordType staticType = RecordType::session;

    // A new record starts at the clock's current time with reason exited.
    SessionRecord();
    ~SessionRecord() override;

    RecordType recordType() const override { return RecordType::session; }

    QDateTime startedAt() const { return m_startedAt; }
    void setStartedAt(const QDateTime &at);
    std::optional<QDateTime> endedAt() const { return m_endedAt; }
    void setEndedAt(const std::optional<QDateTime> &at);
    std::optional<qint64> durationSeconds() const { return m_durationSeconds; }
    void setDurationSeconds(const std::optional<qint64> &seconds);
    std::optional<qint32> exitCode() const { return m_exitCode; }
    void setExitCode(const std::optional<qint32> &code);
    // The raw string is stored as given; endReason decodes it, and setEndReason encodes through
    // the same table.
    QString endReasonRaw() const { return m_endReasonRaw; }
    void setEndReasonRaw(const QString &raw);

    SessionEndReason endReason() const;
    void setEndReason(SessionEndReason reason);

    Server *server() const { return m_server; }
    void setServer(Server *server);

signals:
    void startedAtChanged();
    void endedAtChanged();
    void durationSecondsChanged();
    void exitCodeChanged();
    void endReasonRawChanged();
    void serverChanged();

private:
    // Server gets access to the private members of its sessions.
    friend class Server;

    QVariant endedAtVariant() const;
    QVariant durationSecondsVariant() const;
    QVariant exitCodeVariant() const;

    QDateTime m_startedAt;
    std::optional<QDateTime> m_endedAt;
    std::optional<qint64> m_durationSeconds;
    // The exit code is absent while the session has not ended with one.
    std::optional<qint32> m_exitCode;
    QString m_endReasonRaw;
    // This is a non-owning pointer; it is null while the session belongs to no server.
    Server *m_server = nullptr;
};
