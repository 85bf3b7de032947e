/*
 * Serialises a backup document to JSON text and reads it back from a parsed object. Scalar members
 * go through the field writer and reader helpers, and each record type writes and parses itself
 * through its own write and fromJson.
 */
#include "models/BackupDocument.h"

#include "models/JsonFieldReader.h"
#include "models/JsonFieldWriter.h"

#include <QJsonArray>

namespace {

// Each record writes itself into the open array, so the array keeps the list's order.
template <typename DTO>
void writeArray(JsonFieldWriter &writer, QLatin1StringView key, const QList<DTO> &records)
{
    writer.beginArray(key);
    for (const DTO &record : records)
        record.write(writer);
    writer.endArray();
}

// All or nothing: the first record that fails to parse discards the whole list, and fromJson then
// fails too.
template <typename DTO> std::optional<QList<DTO>> fromArray(const QJsonArray &array)
{
    QList<DTO> records;
    records.reserve(array.size());
    for (const QJsonValue &value : array) {
        auto record = DTO::fromJson(value);
        if (!record)
            return std::nullopt;
        records.append(std::move(*record));
    }
    return records;
}

} // namespace

QByteArray BackupDocument::toJson() const
{
    // Members in sorted key order.
    JsonFieldWriter writer;
    writer.beginObject();
    // A member added here must be written at its alphabetical place, or the sorted key order
    // breaks.
    writer.set(QLatin1StringView("exportedAt"), exportedAt);
    writeArray(writer, QLatin1StringView("groups"), groups);
    writeArray(writer, QLatin1StringView("servers"), servers);
    writeArray(writer, QLatin1StringView("sessions"), sessions);
    writeArray(writer, QLatin1StringView("tags"), tags);
    writer.set(QLatin1StringView("version"), version);
    writer.endObject();
    return writer.takeText();
}

std::optional<BackupDocument> BackupDocument::fromJson(const QJsonObject &object)
{
    JsonFieldReader reader(object);
    BackupDocument document;
    // Failures of these scalar reads are not checked one by one; reader.ok() below reports them
    // after every array was parsed.
    document.version = reader.integer(QLatin1StringView("version"));
    document.exportedAt = reader.date(QLatin1StringView("exportedAt"));
    auto groups = fromArray<GroupDTO>(reader.objects(QLatin1StringView("groups")));
    auto tags = fromArray<TagDTO>(reader.objects(QLatin1StringView("tags")));
    auto servers = fromArray<ServerDTO>(reader.objects(QLatin1StringView("servers")));
    auto sessions = fromArray<SessionRecordDTO>(reader.objects(QLatin1StringView("sessions")));
    // A single failure in any field or any array rejects the whole document.
    if (!reader.ok() || !groups || !tags || !servers || !sessions)
        return std::nullopt;
    document.groups = std::move(*groups);
    document.tags = std::move(*tags);
    document.servers = std::move(*servers);
    document.sessions = std::move(*sessions);
    return document;
}
