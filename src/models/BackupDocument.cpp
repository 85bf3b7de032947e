#include "BackupDocument.h"

#include "JsonFieldReader.h"
#include "JsonFieldWriter.h"

#include <QJsonArray>

namespace {

template <typename DTO> QJsonArray toArray(const QList<DTO> &records)
{
    QJsonArray array;
    for (const DTO &record : records)
        array.append(record.toJson());
    return array;
}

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

QJsonObject BackupDocument::toJson() const
{
    JsonFieldWriter writer;
    writer.set(QLatin1StringView("version"), version);
    writer.set(QLatin1StringView("exportedAt"), exportedAt);
    writer.set(QLatin1StringView("groups"), toArray(groups));
    writer.set(QLatin1StringView("tags"), toArray(tags));
    writer.set(QLatin1StringView("servers"), toArray(servers));
    writer.set(QLatin1StringView("sessions"), toArray(sessions));
    return writer.object();
}

std::optional<BackupDocument> BackupDocument::fromJson(const QJsonObject &object)
{
    JsonFieldReader reader(object);
    BackupDocument document;
    document.version = reader.integer(QLatin1StringView("version"));
    document.exportedAt = reader.date(QLatin1StringView("exportedAt"));
    auto groups = fromArray<GroupDTO>(reader.objects(QLatin1StringView("groups")));
    auto tags = fromArray<TagDTO>(reader.objects(QLatin1StringView("tags")));
    auto servers = fromArray<ServerDTO>(reader.objects(QLatin1StringView("servers")));
    auto sessions = fromArray<SessionRecordDTO>(reader.objects(QLatin1StringView("sessions")));
    if (!reader.ok() || !groups || !tags || !servers || !sessions)
        return std::nullopt;
    document.groups = std::move(*groups);
    document.tags = std::move(*tags);
    document.servers = std::move(*servers);
    document.sessions = std::move(*sessions);
    return document;
}
