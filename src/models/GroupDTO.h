#pragma once

#include <QJsonValue>
#include <QString>
#include <QUuid>

#include <optional>

class JsonFieldWriter;
class ServerGroup;

// A group as a backup file holds it.
struct GroupDTO {
    QUuid id;
    QString name;
    qint64 sortIndex = 0;
    std::optional<QString> colorHex;

    bool operator==(const GroupDTO &) const = default;

    static GroupDTO fromRecord(const ServerGroup &group);
    void write(JsonFieldWriter &writer) const;
    // Empty when a required key is missing or a value has the wrong type.
    static std::optional<GroupDTO> fromJson(const QJsonValue &value);
};
