/*
 * Converts a session record to and from the flat JSON object a backup stores. fromValues copies
 * the record's values and adds the identifier of its server. write emits the members in sorted key
 * order. fromJson reads every key first and checks the reader once at the end, so any failure
 * along the way ends in nullopt.
 */
#include "models/SessionRecordDTO.h"

#include "models/JsonFieldReader.h"
#include "models/JsonFieldWriter.h"
#include "models/SessionRecord.h"

#include <limits>

SessionRecordDTO SessionRecordDTO::fromValues(const SessionRecord &session, const QUuid &serverID)
{
    return {session.id(),       session.startedAt(),    session.endedAt(), session.durationSeconds(),
            session.exitCode(), session.endReasonRaw(), serverID};
}

void SessionRecordDTO::write(JsonFieldWriter &writer) const
{
    // Members in sorted key order.
    writer.beginObject();
    writer.set(QLatin1StringView("durationSeconds"), durationSeconds);
    writer.set(QLatin1StringView("endReason"), endReason);
    writer.set(QLatin1StringView("endedAt"), endedAt);
    // An absent exit code leaves the key out rather than writing a null, and fromJson reads a
    // missing key back as nullopt, so a round trip keeps it absent.
    if (exitCode)
        writer.set(QLatin1StringView("exitCode"), qint64(*exitCode));
    writer.set(QLatin1StringView("id"), id);
    writer.set(QLatin1StringView("serverID"), serverID);
    writer.set(QLatin1StringView("startedAt"), startedAt);
    writer.endObject();
}

std::optional<SessionRecordDTO> SessionRecordDTO::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    JsonFieldReader reader(value.toObject());
    SessionRecordDTO dto;
    dto.id = reader.uuid(QLatin1StringView("id"));
    dto.startedAt = reader.date(QLatin1StringView("startedAt"));
    dto.endedAt = reader.optionalDate(QLatin1StringView("endedAt"));
    dto.durationSeconds = reader.optionalInteger(QLatin1StringView("durationSeconds"));
    const std::optional<qint64> exitCode = reader.optionalInteger(QLatin1StringView("exitCode"));
    if (exitCode) {
        // The key is read as 64 bits. A value such as 4294967296 cannot fit the 32-bit field, so
        // the whole record is rejected rather than truncated.
        if (*exitCode < std::numeric_limits<qint32>::min() || *exitCode > std::numeric_limits<qint32>::max())
            return std::nullopt;
        dto.exitCode = qint32(*exitCode);
    }
    dto.endReason = reader.string(QLatin1StringView("endReason"));
    dto.serverID = reader.uuid(QLatin1StringView("serverID"));
    // Each reader call notes its own failure, so this one check covers every key read above.
    return reader.ok() ? std::optional(dto) : std::nullopt;
}
