/*
 * Converts a tag to and from the two-member JSON object of a backup. fromJson gives nullopt when
 * the value is not an object, or when either key is missing or has the wrong type.
 */
#include "models/TagDTO.h"

#include "models/JsonFieldReader.h"
#include "models/JsonFieldWriter.h"
#include "models/Tag.h"

TagDTO TagDTO::fromRecord(const Tag &tag)
{
    return {tag.id(), tag.name()};
}

void TagDTO::write(JsonFieldWriter &writer) const
{
    // Members in sorted key order.
    writer.beginObject();
    writer.set(QLatin1StringView("id"), id);
    writer.set(QLatin1StringView("name"), name);
    writer.endObject();
}

std::optional<TagDTO> TagDTO::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    JsonFieldReader reader(value.toObject());
    TagDTO tag;
    tag.id = reader.uuid(QLatin1StringView("id"));
    tag.name = reader.string(QLatin1StringView("name"));
    // Both keys are read before the single check, so a failure in either one ends in nullopt.
    return reader.ok() ? std::optional(tag) : std::nullopt;
}
