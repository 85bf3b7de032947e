/*
 * Converts a ServerGroup to and from its backup-file JSON form. fromRecord copies the four fields,
 * write emits them through JsonFieldWriter, and fromJson reads them back through JsonFieldReader,
 * checking ok() once after all four reads.
 */
#include "models/GroupDTO.h"

#include "models/JsonFieldReader.h"
#include "models/JsonFieldWriter.h"
#include "models/ServerGroup.h"

GroupDTO GroupDTO::fromRecord(const ServerGroup &group)
{
    return {group.id(), group.name(), group.sortIndex(), group.colorHex()};
}

void GroupDTO::write(JsonFieldWriter &writer) const
{
    // Members in sorted key order.
    writer.beginObject();
    // colorHex is a std::optional, so the writer's template overload leaves the key out entirely
    // when it is empty.
    writer.set(QLatin1StringView("colorHex"), colorHex);
    writer.set(QLatin1StringView("id"), id);
    writer.set(QLatin1StringView("name"), name);
    writer.set(QLatin1StringView("sortIndex"), sortIndex);
    writer.endObject();
}

std::optional<GroupDTO> GroupDTO::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    JsonFieldReader reader(value.toObject());
    GroupDTO group;
    // A malformed id does not stop the reads that follow; each failure only clears the reader's
    // flag, which is tested once at the end.
    group.id = reader.uuid(QLatin1StringView("id"));
    group.name = reader.string(QLatin1StringView("name"));
    group.sortIndex = reader.integer(QLatin1StringView("sortIndex"));
    group.colorHex = reader.optionalString(QLatin1StringView("colorHex"));
    return reader.ok() ? std::optional(group) : std::nullopt;
}
