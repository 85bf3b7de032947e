/*
 * Converts a Server record to and from its backup form. fromRecord copies every stored field and
 * replaces the group, tags and jump host with their identifiers. write puts the result out as one
 * JSON object through JsonFieldWriter. fromJson reads the same keys back through JsonFieldReader
 * and rejects the whole object if any read fails. A backup is made with fromRecord followed by
 * write, and read with fromJson.
 */
#include "models/ServerDTO.h"

#include "models/JsonFieldReader.h"
#include "models/JsonFieldWriter.h"
#include "models/Server.h"
#include "models/ServerGroup.h"
#include "models/Tag.h"

ServerDTO ServerDTO::fromRecord(const Server &server)
{
    ServerDTO dto;
    dto.id = server.id();
    dto.name = server.name();
    dto.host = server.host();
    dto.domain = server.domain();
    dto.port = server.port();
    dto.username = server.username();
    dto.environment = server.environmentRaw();
    dto.authMode = server.authModeRaw();
    dto.privateKeyPath = server.privateKeyPath();
    // notesWithoutKeeping reads a note that is still only in the store without holding it in
    // memory afterwards, so a backup of every server does not leave every note loaded.
    dto.notes = server.notesWithoutKeeping();
    dto.owner = server.owner();
    dto.expiryDate = server.expiryDate();
    dto.osVersion = server.osVersion();
    dto.region = server.region();
    dto.createdAt = server.createdAt();
    dto.updatedAt = server.updatedAt();
    dto.lastConnectedAt = server.lastConnectedAt();
    dto.lastProbeAt = server.lastProbeAt();
    dto.lastLatencyMs = server.lastLatencyMs();
    // A server with no group leaves groupID empty, and one with no jump host leaves jumpServerID
    // empty, so the JSON can tell "none" apart from a real identifier.
    if (const ServerGroup *group = server.group())
        dto.groupID = group->id();
    const QList<Tag *> tags = server.tags();
    // The identifiers keep the server's stored tag order, so a backup read back lists the tags in
    // the same order.
    dto.tagIDs.reserve(tags.size());
    for (const Tag *tag : tags)
        dto.tagIDs.append(tag->id());
    if (const Server *jump = server.jumpServer())
        dto.jumpServerID = jump->id();
    return dto;
}

void ServerDTO::write(JsonFieldWriter &writer) const
{
    // Members in sorted key order.
    writer.beginObject();
    writer.set(QLatin1StringView("authMode"), authMode);
    writer.set(QLatin1StringView("createdAt"), createdAt);
    writer.set(QLatin1StringView("domain"), domain);
    writer.set(QLatin1StringView("environment"), environment);
    writer.set(QLatin1StringView("expiryDate"), expiryDate);
    writer.set(QLatin1StringView("groupID"), groupID);
    writer.set(QLatin1StringView("host"), host);
    writer.set(QLatin1StringView("id"), id);
    writer.set(QLatin1StringView("jumpServerID"), jumpServerID);
    writer.set(QLatin1StringView("lastConnectedAt"), lastConnectedAt);
    writer.set(QLatin1StringView("lastLatencyMs"), lastLatencyMs);
    writer.set(QLatin1StringView("lastProbeAt"), lastProbeAt);
    writer.set(QLatin1StringView("name"), name);
    writer.set(QLatin1StringView("notes"), notes);
    writer.set(QLatin1StringView("osVersion"), osVersion);
    writer.set(QLatin1StringView("owner"), owner);
    writer.set(QLatin1StringView("port"), port);
    writer.set(QLatin1StringView("privateKeyPath"), privateKeyPath);
    writer.set(QLatin1StringView("region"), region);
    writer.set(QLatin1StringView("tagIDs"), tagIDs);
    writer.set(QLatin1StringView("updatedAt"), updatedAt);
    writer.set(QLatin1StringView("username"), username);
    writer.endObject();
}

std::optional<ServerDTO> ServerDTO::fromJson(const QJsonValue &value)
{
    // An array, string or null gives nullopt at once, before any key is looked at.
    if (!value.isObject())
        return std::nullopt;
    JsonFieldReader reader(value.toObject());
    ServerDTO dto;
    // Each read notes a failure inside the reader and still returns a value, so the dto is filled
    // field by field and the verdict is only taken at the end.
    dto.id = reader.uuid(QLatin1StringView("id"));
    dto.name = reader.string(QLatin1StringView("name"));
    dto.host = reader.string(QLatin1StringView("host"));
    dto.domain = reader.string(QLatin1StringView("domain"));
    dto.port = reader.integer(QLatin1StringView("port"));
    dto.username = reader.string(QLatin1StringView("username"));
    dto.environment = reader.string(QLatin1StringView("environment"));
    dto.authMode = reader.string(QLatin1StringView("authMode"));
    dto.privateKeyPath = reader.optionalString(QLatin1StringView("privateKeyPath"));
    dto.notes = reader.string(QLatin1StringView("notes"));
    dto.owner = reader.string(QLatin1StringView("owner"));
    dto.expiryDate = reader.optionalDate(QLatin1StringView("expiryDate"));
    dto.osVersion = reader.string(QLatin1StringView("osVersion"));
    dto.region = reader.string(QLatin1StringView("region"));
    dto.createdAt = reader.date(QLatin1StringView("createdAt"));
    dto.updatedAt = reader.date(QLatin1StringView("updatedAt"));
    dto.lastConnectedAt = reader.optionalDate(QLatin1StringView("lastConnectedAt"));
    dto.lastProbeAt = reader.optionalDate(QLatin1StringView("lastProbeAt"));
    dto.lastLatencyMs = reader.optionalInteger(QLatin1StringView("lastLatencyMs"));
    dto.groupID = reader.optionalUuid(QLatin1StringView("groupID"));
    dto.tagIDs = reader.uuids(QLatin1StringView("tagIDs"));
    dto.jumpServerID = reader.optionalUuid(QLatin1StringView("jumpServerID"));
    // ok() is checked once, after every field has been read, so one missing or mistyped key
    // discards the whole server rather than giving a partly filled dto.
    return reader.ok() ? std::optional(dto) : std::nullopt;
}
