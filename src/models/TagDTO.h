#pragma once

#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

class Tag;

// A tag as a backup file holds it.
struct TagDTO {
    QUuid id;
    QString name;

    bool operator==(const TagDTO &) const = default;

    static TagDTO fromRecord(const Tag &tag);
    QJsonObject toJson() const;
    // Empty when a required key is missing or a value has the wrong type.
    static std::optional<TagDTO> fromJson(const QJsonValue &value);
};
