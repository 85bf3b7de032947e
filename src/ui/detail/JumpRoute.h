#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

class Server;
Q_MOC_INCLUDE("models/Server.h")

// How the detail says that a server is reached through others: "经由 <name>" for the jump host it
// names, and the whole chain from the hop reached first ("经由 a → b") for the hover text and the
// screen reader. Follows renames and changes anywhere along the chain.
class JumpRoute : public QObject {
    Q_OBJECT
    Q_PROPERTY(Server *server READ server WRITE setServer NOTIFY serverChanged)
    // Empty when the server connects directly.
    Q_PROPERTY(QString text READ text NOTIFY routeChanged)
    Q_PROPERTY(QString chainText READ chainText NOTIFY routeChanged)

public:
    explicit JumpRoute(QObject *parent = nullptr);
    ~JumpRoute() override;

    static QString text(const Server *server);
    static QString chainText(const Server *server);

    Server *server() const { return m_server; }
    void setServer(Server *server);
    QString text() const { return text(m_server); }
    QString chainText() const { return chainText(m_server); }

signals:
    void serverChanged();
    void routeChanged();

private:
    // Watches the server and every hop of its chain again; the chain may have changed.
    void follow();
    void disconnectAll();

    QPointer<Server> m_server;
    QList<QMetaObject::Connection> m_connections;
};
