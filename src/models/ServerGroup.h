/*
 * Declares the group record: a name, a sort position and an optional colour, all exposed as
 * notifying properties, plus the list of member servers. Only Server, through friend access to
 * attachServer and detachServer, changes that list, so the list mirrors each server's group
 * pointer. The optional colour reaches views as a QVariant.
 */
#pragma once

#include "models/Record.h"

#include <QList>
#include <QVariant>

#include <optional>

class Server;
Q_MOC_INCLUDE("models/Server.h")

// A named, ordered bucket of servers; groups are always listed by ascending sortIndex.
class ServerGroup : public Record {
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(qint64 sortIndex READ sortIndex WRITE setSortIndex NOTIFY sortIndexChanged)
    Q_PROPERTY(QVariant colorHex READ colorHexVariant NOTIFY colorHexChanged)
    Q_PROPERTY(QList<Server *> servers READ servers NOTIFY serversChanged)

public:
    static constexpr RecordType staticType = RecordType::group;

    ServerGroup();
    ServerGroup(const QUuid &id, const QString &name, qint64 sortIndex,
                const std::optional<QString> &colorHex);
    ~ServerGroup() override;

    RecordType recordType() const override { return RecordType::group; }

    QString name() const { return m_name; }
    void setName(const QString &name);
    qint64 sortIndex() const { return m_sortIndex; }
    void setSortIndex(qint64 sortIndex);
    std::optional<QString> colorHex() const { return m_colorHex; }
    void setColorHex(const std::optional<QString> &colorHex);

    // Inverse of Server::group, in the order the servers joined.
    QList<Server *> servers() const { return m_servers; }

signals:
    void nameChanged();
    void sortIndexChanged();
    void colorHexChanged();
    void serversChanged();

private:
    // Only Server may attach or detach members, which keeps m_servers the inverse of
    // Server::group.
    friend class Server;

    // This wraps the optional colour in a QVariant for the colorHex property; setColorHex emits
    // colorHexChanged for it.
    QVariant colorHexVariant() const;
    void attachServer(Server *server);
    void detachServer(Server *server);

    QString m_name;
    // A group built with the default constructor sorts at 0 until setSortIndex is called.
    qint64 m_sortIndex = 0;
    std::optional<QString> m_colorHex;
    // These are non-owning pointers; the destructor nulls each server's group pointer instead of
    // deleting the server.
    QList<Server *> m_servers;
};
