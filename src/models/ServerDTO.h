#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

class JsonFieldWriter;
class Server;

// A server as a backup file holds it: every stored field, the raw enumeration strings as stored,
// and its group, tags and jump host by identifier. Never a password, and of a key only its path.
struct ServerDTO {
    QUuid id;
    QString name;
    QString host;
    QString domain;
    qint64 port = 0;
    QString username;
    QString environment;
    QString authMode;
    std::optional<QString> privateKeyPath;
    QString notes;
    QString owner;
    std::optional<QDateTime> expiryDate;
    QString osVersion;
    QString region;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QDateTime> lastConnectedAt;
    std::optional<QDateTime> lastProbeAt;
    std::optional<qint64> lastLatencyMs;
    std::optional<QUuid> groupID;
    QList<QUuid> tagIDs;
    // Another server of the same file; readers that do not know the key ignore it.
    std::optional<QUuid> jumpServerID;

    bool operator==(const ServerDTO &) const = default;

    static ServerDTO fromRecord(const Server &server);
    void write(JsonFieldWriter &writer) const;
    // Empty when a required key is missing or a value has the wrong type.
    static std::optional<ServerDTO> fromJson(const QJsonValue &value);
};
