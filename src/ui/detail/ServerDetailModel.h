#pragma once

#include "ui/detail/JumpRoute.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class Server;
class ServerGroup;
class SessionRecord;
Q_MOC_INCLUDE("models/Server.h")
Q_MOC_INCLUDE("models/SessionRecord.h")

// The texts of the server detail that are more than a field of the server: labels, fallbacks,
// relative times and the jump route. Each one signals when anything it reads changes (a field of
// the server, its group's name, a hop of its route, the minute clock), and it follows whichever
// server it is given, so no text stays behind.
class ServerDetailModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Server *server READ server WRITE setServer NOTIFY serverChanged)
    // "上次连接 昨天" (the header) and "昨天" (the information grid); "从未" without a connection.
    Q_PROPERTY(QString lastConnectionLine READ lastConnectionLine NOTIFY lastConnectionChanged)
    Q_PROPERTY(QString lastConnectionText READ lastConnectionText NOTIFY lastConnectionChanged)
    // "经由 <jump host>", and the whole chain for the hover text; empty when connected directly.
    Q_PROPERTY(QString routeText READ routeText NOTIFY routeChanged)
    Q_PROPERTY(QString routeChainText READ routeChainText NOTIFY routeChanged)
    // The reachability in words ("未检测", "在线", "告警", "离线"), whether a probe has run, and
    // whether the last one got no answer.
    Q_PROPERTY(QString stateText READ stateText NOTIFY reachabilityChanged)
    Q_PROPERTY(bool stateKnown READ stateKnown NOTIFY reachabilityChanged)
    Q_PROPERTY(bool probedWithoutAnswer READ probedWithoutAnswer NOTIFY reachabilityChanged)
    Q_PROPERTY(QString authModeText READ authModeText NOTIFY authModeChanged)
    // The owner, or "未指定".
    Q_PROPERTY(QString ownerText READ ownerText NOTIFY ownerChanged)
    Q_PROPERTY(bool hasOwner READ hasOwner NOTIFY ownerChanged)
    // The values of the information grid, "—" when not given.
    Q_PROPERTY(QString domainText READ domainText NOTIFY domainChanged)
    Q_PROPERTY(QString regionText READ regionText NOTIFY regionChanged)
    Q_PROPERTY(QString osVersionText READ osVersionText NOTIFY osVersionChanged)
    // The system in the header: the version, or "系统未知".
    Q_PROPERTY(QString systemText READ systemText NOTIFY osVersionChanged)
    // The group's name, or "未分组".
    Q_PROPERTY(QString groupText READ groupText NOTIFY groupChanged)
    // The expiry date, " · 已到期" once it has passed; "—" without one.
    Q_PROPERTY(QString expiryText READ expiryText NOTIFY expiryChanged)
    Q_PROPERTY(bool expired READ expired NOTIFY expiryChanged)
    // The stored key path as entered, or empty when none is set.
    Q_PROPERTY(QString keyPath READ keyPath NOTIFY keyPathChanged)
    // The notes hold something besides white space.
    Q_PROPERTY(bool hasNotes READ hasNotes NOTIFY notesChanged)
    // The sessions newest first: the card's last four, and all of them for the sheet.
    Q_PROPERTY(QList<SessionRecord *> recentSessions READ recentSessions NOTIFY sessionsChanged)
    Q_PROPERTY(QList<SessionRecord *> sessions READ sessions NOTIFY sessionsChanged)

public:
    static constexpr int recentSessionCount = 4;

    explicit ServerDetailModel(QObject *parent = nullptr);

    Server *server() const { return m_server; }
    void setServer(Server *server);

    QString lastConnectionLine() const;
    QString lastConnectionText() const;
    QString routeText() const { return m_route.text(); }
    QString routeChainText() const { return m_route.chainText(); }
    QString stateText() const;
    bool stateKnown() const;
    bool probedWithoutAnswer() const;
    QString authModeText() const;
    QString ownerText() const;
    bool hasOwner() const;
    QString domainText() const;
    QString regionText() const;
    QString osVersionText() const;
    QString systemText() const;
    QString groupText() const;
    QString expiryText() const;
    bool expired() const;
    QString keyPath() const;
    bool hasNotes() const;
    QList<SessionRecord *> recentSessions() const;
    QList<SessionRecord *> sessions() const;

signals:
    void serverChanged();
    void lastConnectionChanged();
    void routeChanged();
    void reachabilityChanged();
    void authModeChanged();
    void ownerChanged();
    void domainChanged();
    void regionChanged();
    void osVersionChanged();
    void groupChanged();
    void expiryChanged();
    void keyPathChanged();
    void notesChanged();
    void sessionsChanged();

private:
    // The group's rename changes the text; a new group is followed in its place.
    void followGroup();
    void emitAll();

    QPointer<Server> m_server;
    QPointer<ServerGroup> m_group;
    JumpRoute m_route;
};
