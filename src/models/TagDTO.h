#pragma once

#include <QJsonValue>
#include <QString>
#include <QUuid>

#include <optional>

class JsonFieldWriter;
class Tag;

// A tag as a backup file holds it.
struct TagDTO {
    QUuid id;
    QString name;

    bool operator==(const TagDTO &) const = default;

    static TagDTO fromRecord(const Tag &tag);
    void write(JsonFieldWriter &writer) const;
    // Empty when a required key is missing or a value has the wrong type.
    static std::optional<TagDTO> fromJson(const QJsonValue &value);
};
