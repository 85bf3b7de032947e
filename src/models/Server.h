#pragma once

#include "models/AuthMode.h"
#include "models/ConnectionState.h"
#include "models/Record.h"
#include "models/ServerEnvironment.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QVariant>

#include <optional>

class ServerGroup;
class SessionRecord;
class Tag;

Q_MOC_INCLUDE("models/ServerGroup.h")
Q_MOC_INCLUDE("models/SessionRecord.h")
Q_MOC_INCLUDE("models/Tag.h")

// One SSH machine of the inventory: how to reach it and what it is.
class Server : public Record {
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString host READ host WRITE setHost NOTIFY hostChanged)
    Q_PROPERTY(QString domain READ domain WRITE setDomain NOTIFY domainChanged)
    Q_PROPERTY(qint64 port READ port WRITE setPort NOTIFY portChanged)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY usernameChanged)
    Q_PROPERTY(
        QString environmentRaw READ environmentRaw WRITE setEnvironmentRaw NOTIFY environmentRawChanged)
    Q_PROPERTY(QString authModeRaw READ authModeRaw WRITE setAuthModeRaw NOTIFY authModeRawChanged)
    Q_PROPERTY(QVariant privateKeyPath READ privateKeyPathVariant NOTIFY privateKeyPathChanged)
    Q_PROPERTY(QString notes READ notes WRITE setNotes NOTIFY notesChanged)
    Q_PROPERTY(QString owner READ owner WRITE setOwner NOTIFY ownerChanged)
    Q_PROPERTY(QVariant expiryDate READ expiryDateVariant NOTIFY expiryDateChanged)
    Q_PROPERTY(QString osVersion READ osVersion WRITE setOsVersion NOTIFY osVersionChanged)
    Q_PROPERTY(QString region READ region WRITE setRegion NOTIFY regionChanged)
    Q_PROPERTY(QDateTime createdAt READ createdAt WRITE setCreatedAt NOTIFY createdAtChanged)
    Q_PROPERTY(QDateTime updatedAt READ updatedAt WRITE setUpdatedAt NOTIFY updatedAtChanged)
    Q_PROPERTY(QVariant lastConnectedAt READ lastConnectedAtVariant NOTIFY lastConnectedAtChanged)
    Q_PROPERTY(QVariant lastProbeAt READ lastProbeAtVariant NOTIFY lastProbeAtChanged)
    Q_PROPERTY(QVariant lastLatencyMs READ lastLatencyMsVariant NOTIFY lastLatencyMsChanged)
    Q_PROPERTY(ServerGroup *group READ group WRITE setGroup NOTIFY groupChanged)
    Q_PROPERTY(Server *jumpServer READ jumpServer WRITE setJumpServer NOTIFY jumpServerChanged)
    Q_PROPERTY(QList<Tag *> tags READ tags NOTIFY tagsChanged)
    Q_PROPERTY(QList<SessionRecord *> sessions READ sessions NOTIFY sessionsChanged)
    Q_PROPERTY(QString hostLine READ hostLine NOTIFY hostLineChanged)
    Q_PROPERTY(QString environmentShortLabel READ environmentShortLabel NOTIFY environmentRawChanged)
    Q_PROPERTY(QString connectionStateName READ connectionStateName NOTIFY reachabilityChanged)
    Q_PROPERTY(QString latencyText READ latencyText NOTIFY reachabilityChanged)
    Q_PROPERTY(QString probeRouteText READ probeRouteText NOTIFY probeRouteChanged)
    Q_PROPERTY(QString sshCommand READ sshCommand NOTIFY sshCommandChanged)

public:
    static constexpr RecordType staticType = RecordType::server;
    static constexpr qint64 defaultPort = 22;
    // The longest chain of jump hosts that is followed; hops beyond it are not used.
    static constexpr qsizetype maxJumpHops = 5;

    Server();
    ~Server() override;

    RecordType recordType() const override { return RecordType::server; }

    QString name() const { return m_name; }
    void setName(const QString &name);
    QString host() const { return m_host; }
    void setHost(const QString &host);
    QString domain() const { return m_domain; }
    void setDomain(const QString &domain);
    qint64 port() const { return m_port; }
    void setPort(qint64 port);
    QString username() const { return m_username; }
    void setUsername(const QString &username);
    QString environmentRaw() const { return m_environmentRaw; }
    void setEnvironmentRaw(const QString &raw);
    QString authModeRaw() const { return m_authModeRaw; }
    void setAuthModeRaw(const QString &raw);
    std::optional<QString> privateKeyPath() const { return m_privateKeyPath; }
    void setPrivateKeyPath(const std::optional<QString> &path);
    // The note, read from the store the first time it is asked for: notes can be large, and only
    // the shown server's is needed. Kept in memory from then on.
    QString notes() const;
    void setNotes(const QString &notes);
    // The note as notes() gives it, but not kept in memory when it was not there yet: for reading
    // every server's note once (a backup).
    QString notesWithoutKeeping() const;
    // For the store's notes column: the note if it is in memory (never read from the store), and
    // the news that the server's row was read (the stored note may have changed).
    std::optional<QString> heldNotes() const;
    void notesStored();
    QString owner() const { return m_owner; }
    void setOwner(const QString &owner);
    std::optional<QDateTime> expiryDate() const { return m_expiryDate; }
    void setExpiryDate(const std::optional<QDateTime> &date);
    QString osVersion() const { return m_osVersion; }
    void setOsVersion(const QString &osVersion);
    QString region() const { return m_region; }
    void setRegion(const QString &region);
    QDateTime createdAt() const { return m_createdAt; }
    void setCreatedAt(const QDateTime &at);
    QDateTime updatedAt() const { return m_updatedAt; }
    void setUpdatedAt(const QDateTime &at);
    std::optional<QDateTime> lastConnectedAt() const { return m_lastConnectedAt; }
    void setLastConnectedAt(const std::optional<QDateTime> &at);
    std::optional<QDateTime> lastProbeAt() const { return m_lastProbeAt; }
    void setLastProbeAt(const std::optional<QDateTime> &at);
    std::optional<qint64> lastLatencyMs() const { return m_lastLatencyMs; }
    void setLastLatencyMs(const std::optional<qint64> &latencyMs);
    // The jump host that the last probe measured in place of this server (the first hop, when the
    // chain could not be passed without asking). Kept while the application runs, not stored; a
    // probe time written without it (an edit, an import) clears it.
    Server *lastProbeStandIn() const { return m_lastProbeStandIn; }
    void setLastProbeStandIn(Server *hop);

    ServerGroup *group() const { return m_group; }
    void setGroup(ServerGroup *group);

    // The server that ssh goes through to reach this one, if any.
    Server *jumpServer() const { return m_jumpServer; }
    void setJumpServer(Server *server);
    // The hops to this server, the first one (the one reached directly) at the front: at most
    // maxJumpHops, and a chain that passes back through a server it already named ends there.
    QList<Server *> jumpChain() const;
    // Whether this server may name the candidate as its jump host: not itself, nor a server whose
    // own chain passes through this one, and the chain stays within maxJumpHops. Null is allowed.
    Q_INVOKABLE bool canJumpThrough(const Server *candidate) const { return canJumpThrough(this, candidate); }
    // The same for a server that may not exist yet (null: one being added, which no chain names).
    static bool canJumpThrough(const Server *server, const Server *candidate);

    // Tags in their stored order; a tag appears at most once.
    QList<Tag *> tags() const { return m_tags; }
    void setTags(const QList<Tag *> &tags);
    void addTag(Tag *tag);
    void removeTag(Tag *tag);

    // The session history, loaded from the store the first time it is asked for.
    QList<SessionRecord *> sessions() const;

    ServerEnvironment environment() const;
    void setEnvironment(ServerEnvironment environment);
    AuthMode authMode() const;
    QString hostLine() const;
    // The account of the server's password item in the keyring, which the askpass helper looks up.
    static QString keyringAccount(const QUuid &serverId);
    QString keyringAccount() const { return keyringAccount(id()); }
    ConnectionState connectionState() const;
    // For views: "unknown", "online", "warning" or "offline".
    QString connectionStateName() const;
    QString environmentShortLabel() const { return shortLabel(environment()); }
    QString latencyText() const;
    // "经由 <name> 检测" when the last probe measured a jump host in place of this server, else empty.
    QString probeRouteText() const;
    // The one-line ssh command to paste into another terminal.
    QString sshCommand() const;

signals:
    void nameChanged();
    void hostChanged();
    void domainChanged();
    void portChanged();
    void usernameChanged();
    void environmentRawChanged();
    void authModeRawChanged();
    void privateKeyPathChanged();
    void notesChanged();
    void ownerChanged();
    void expiryDateChanged();
    void osVersionChanged();
    void regionChanged();
    void createdAtChanged();
    void updatedAtChanged();
    void lastConnectedAtChanged();
    void lastProbeAtChanged();
    void lastLatencyMsChanged();
    void groupChanged();
    void jumpServerChanged();
    void tagsChanged();
    void sessionsChanged();
    void hostLineChanged();
    void reachabilityChanged();
    void probeRouteChanged();
    void sshCommandChanged();

private:
    friend class ModelContext;
    friend class ServerGroup;
    friend class SessionRecord;
    friend class Tag;

    QVariant privateKeyPathVariant() const;
    QVariant expiryDateVariant() const;
    QVariant lastConnectedAtVariant() const;
    QVariant lastProbeAtVariant() const;
    QVariant lastLatencyMsVariant() const;

    // Inverse side of SessionRecord::server.
    void attachSession(SessionRecord *session);
    void detachSession(SessionRecord *session);

    QString m_name;
    QString m_host;
    QString m_domain;
    qint64 m_port = defaultPort;
    QString m_username;
    QString m_environmentRaw;
    QString m_authModeRaw;
    std::optional<QString> m_privateKeyPath;
    mutable QString m_notes;
    // False while the note is only in the store (a server read from it whose note nobody asked for).
    mutable bool m_notesHeld = true;
    QString m_owner;
    std::optional<QDateTime> m_expiryDate;
    QString m_osVersion;
    QString m_region;
    QDateTime m_createdAt;
    QDateTime m_updatedAt;
    std::optional<QDateTime> m_lastConnectedAt;
    std::optional<QDateTime> m_lastProbeAt;
    std::optional<qint64> m_lastLatencyMs;
    QPointer<Server> m_lastProbeStandIn;
    QMetaObject::Connection m_standInRenamed;
    ServerGroup *m_group = nullptr;
    QPointer<Server> m_jumpServer;
    QList<Tag *> m_tags;
    mutable QList<SessionRecord *> m_sessions;
    mutable bool m_sessionsLoaded = false;
};
