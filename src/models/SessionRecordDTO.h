#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <QUuid>

#include <optional>

class JsonFieldWriter;
class SessionRecord;

// A session record as a backup file holds it, linked to its server by identifier.
struct SessionRecordDTO {
    QUuid id;
    QDateTime startedAt;
    std::optional<QDateTime> endedAt;
    std::optional<qint64> durationSeconds;
    std::optional<qint32> exitCode;
    QString endReason;
    QUuid serverID;

    bool operator==(const SessionRecordDTO &) const = default;

    // The values of a session record of the server with `serverID` (a record without a server is
    // not part of a backup).
    static SessionRecordDTO fromValues(const SessionRecord &session, const QUuid &serverID);
    void write(JsonFieldWriter &writer) const;
    // Empty when a required key is missing, a value has the wrong type or an exit code does not
    // fit in 32 bits.
    static std::optional<SessionRecordDTO> fromJson(const QJsonValue &value);
};

// A backup holds millions of these: the list grows by moving its memory, not by copying each one.
Q_DECLARE_TYPEINFO(SessionRecordDTO, Q_RELOCATABLE_TYPE);
