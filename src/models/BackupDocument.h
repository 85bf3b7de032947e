#pragma once

#include "models/GroupDTO.h"
#include "models/ServerDTO.h"
#include "models/SessionRecordDTO.h"
#include "models/TagDTO.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>

#include <optional>

// The whole inventory of one installation as a backup file holds it. Records refer to each other
// only by the identifiers written in the file.
struct BackupDocument {
    static constexpr qint64 currentVersion = 1;

    qint64 version = currentVersion;
    QDateTime exportedAt;
    QList<GroupDTO> groups;
    QList<TagDTO> tags;
    QList<ServerDTO> servers;
    QList<SessionRecordDTO> sessions;

    bool operator==(const BackupDocument &) const = default;

    // The whole file: indented UTF-8 JSON with sorted keys.
    QByteArray toJson() const;
    // Empty when any record lacks a required key or has a value of the wrong type: a file is
    // read whole or not at all.
    static std::optional<BackupDocument> fromJson(const QJsonObject &object);
};
