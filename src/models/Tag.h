/*
 * Declares the tag record: a name with its own change signal, and the servers that carry it. Only
 * Server can change that list, through the private attach and detach methods, so both sides of the
 * relation stay consistent. The list is exposed read-only as a property for views.
 */
#pragma once

#include "models/Record.h"

#include <QList>

class Server;
Q_MOC_INCLUDE("models/Server.h")

// A free label shared between servers; tags are matched and counted by name.
class Tag : public Record {
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QList<Server *> servers READ servers NOTIFY serversChanged)

public:
    // Lets templated code, such as a relation column resolving a store key, name the tag type
    // without an instance; recordType gives the same value through a pointer.
    static constexpr RecordType staticType = RecordType::tag;

    Tag();
    Tag(const QUuid &id, const QString &name);
    ~Tag() override;

    RecordType recordType() const override { return RecordType::tag; }

    QString name() const { return m_name; }
    void setName(const QString &name);

    // Inverse of Server::tags.
    QList<Server *> servers() const { return m_servers; }

signals:
    void nameChanged();
    void serversChanged();

private:
    friend class Server;

    void attachServer(Server *server);
    void detachServer(Server *server);

    QString m_name;
    // Not owned by the tag; the destructor removes this tag from each of these servers' lists.
    QList<Server *> m_servers;
};
