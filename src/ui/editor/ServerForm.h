#pragma once

#include "ui/editor/FormSnapshot.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <optional>

class AppStore;
class ModelContext;
class Server;
class ServerGroup;
Q_MOC_INCLUDE("app/AppStore.h")
Q_MOC_INCLUDE("persistence/ModelContext.h")
Q_MOC_INCLUDE("models/Server.h")

// The server editor's state behind the sheet: every field as typed, seeded from the server (or
// the defaults for a new one), the checks that enable saving, the tags, the inline group, the
// unsaved-changes guard and the save. Nothing reaches the store until save() succeeds.
class ServerForm : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppStore *store MEMBER m_store NOTIFY formChanged)
    Q_PROPERTY(ModelContext *context MEMBER m_context NOTIFY formChanged)
    Q_PROPERTY(bool isEditing READ isEditing NOTIFY formChanged)
    Q_PROPERTY(QString name MEMBER m_name NOTIFY formChanged)
    Q_PROPERTY(QString host MEMBER m_host NOTIFY formChanged)
    Q_PROPERTY(QString domain MEMBER m_domain NOTIFY formChanged)
    Q_PROPERTY(QString port MEMBER m_port NOTIFY formChanged)
    Q_PROPERTY(QString username MEMBER m_username NOTIFY formChanged)
    Q_PROPERTY(QString environmentRaw MEMBER m_environmentRaw NOTIFY formChanged)
    Q_PROPERTY(QUuid selectedGroupID MEMBER m_selectedGroupID NOTIFY formChanged)
    Q_PROPERTY(QStringList groupChoices READ groupChoices NOTIFY formChanged)
    Q_PROPERTY(int selectedGroupIndex READ selectedGroupIndex WRITE setSelectedGroupIndex NOTIFY formChanged)
    // The chosen jump host's id ("" for none) and the name the picker shows.
    Q_PROPERTY(QString jumpServerID READ jumpServerID WRITE setJumpServerID NOTIFY formChanged)
    Q_PROPERTY(QString jumpServerName READ jumpServerName NOTIFY formChanged)
    Q_PROPERTY(QString authModeRaw MEMBER m_authModeRaw NOTIFY formChanged)
    Q_PROPERTY(QString password MEMBER m_password NOTIFY formChanged)
    Q_PROPERTY(bool hadStoredPassword MEMBER m_hadStoredPassword NOTIFY formChanged)
    Q_PROPERTY(QString privateKeyPath MEMBER m_privateKeyPath NOTIFY formChanged)
    Q_PROPERTY(QString owner MEMBER m_owner NOTIFY formChanged)
    Q_PROPERTY(QString osVersion MEMBER m_osVersion NOTIFY formChanged)
    Q_PROPERTY(QString region MEMBER m_region NOTIFY formChanged)
    Q_PROPERTY(QString notes MEMBER m_notes NOTIFY formChanged)
    Q_PROPERTY(QStringList tags MEMBER m_tags NOTIFY formChanged)
    Q_PROPERTY(QString tagInput MEMBER m_tagInput NOTIFY formChanged)
    Q_PROPERTY(bool hasExpiry MEMBER m_hasExpiry NOTIFY formChanged)
    Q_PROPERTY(QDateTime expiryDate MEMBER m_expiryDate NOTIFY formChanged)
    Q_PROPERTY(QString expiryText READ expiryText NOTIFY formChanged)
    Q_PROPERTY(bool showNewGroupField MEMBER m_showNewGroupField NOTIFY formChanged)
    Q_PROPERTY(QString newGroupName MEMBER m_newGroupName NOTIFY formChanged)
    Q_PROPERTY(bool showDiscardAlert MEMBER m_showDiscardAlert NOTIFY formChanged)
    Q_PROPERTY(bool showWarningAlert MEMBER m_showWarningAlert NOTIFY formChanged)
    Q_PROPERTY(QString warningMessage READ warningMessage NOTIFY formChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY formChanged)
    Q_PROPERTY(QString portValidationMessage READ portValidationMessage NOTIFY formChanged)
    Q_PROPERTY(QString hostValidationMessage READ hostValidationMessage NOTIFY formChanged)
    Q_PROPERTY(QString footerMessage READ footerMessage NOTIFY formChanged)
    Q_PROPERTY(bool isValid READ isValid NOTIFY formChanged)
    Q_PROPERTY(bool isDirty READ isDirty NOTIFY formChanged)
    Q_PROPERTY(bool canAddTag READ canAddTag NOTIFY formChanged)
    Q_PROPERTY(bool canCreateGroup READ canCreateGroup NOTIFY formChanged)

public:
    explicit ServerForm(QObject *parent = nullptr);

    // Seeds the form from the server (null: a new one) and takes the snapshot that decides what
    // counts as unsaved. Call once, after store and context are set.
    Q_INVOKABLE void begin(Server *server);

    bool isEditing() const { return m_server != nullptr; }
    FormSnapshot currentSnapshot() const;
    bool isDirty() const;
    bool isValid() const;
    QString portValidationMessage() const;
    QString hostValidationMessage() const;
    // The first of the save's error, the port message, the host message and a control character
    // in another field.
    QString footerMessage() const;
    QString errorMessage() const { return m_errorMessage; }
    QString warningMessage() const { return m_warningMessage; }
    bool canAddTag() const;
    // The group picker: "未分组", then every group by its sort index; the chosen row.
    QStringList groupChoices() const;
    int selectedGroupIndex() const;
    void setSelectedGroupIndex(int index);
    bool canCreateGroup() const;
    QString jumpServerID() const;
    void setJumpServerID(const QString &id);
    QString jumpServerName() const;

    Q_INVOKABLE void addTag();
    Q_INVOKABLE void removeTag(const QString &tag);
    Q_INVOKABLE void createGroup();
    // Accepts a typed date (2027/3/31 as shown, or 2027-03-31); returns whether it was one.
    Q_INVOKABLE bool setExpiryText(const QString &text);
    QString expiryText() const;

    // "取消" and Escape: asks first when something is unsaved.
    Q_INVOKABLE void cancel();
    // The discard alert's buttons.
    Q_INVOKABLE void keepEditing();
    Q_INVOKABLE void discard();
    // The save button (force false) and the warning alert's "仍然保存" (force true).
    Q_INVOKABLE void save(bool force);
    Q_INVOKABLE void dismissWarning();

signals:
    void formChanged();

private:
    void dismiss();
    QList<ServerGroup *> groups() const;

    QPointer<AppStore> m_store;
    QPointer<ModelContext> m_context;
    QPointer<Server> m_server;
    QString m_name;
    QString m_host;
    QString m_domain;
    QString m_port = QStringLiteral("22");
    QString m_username;
    QString m_environmentRaw = QStringLiteral("dev");
    QUuid m_selectedGroupID;
    QUuid m_jumpServerID;
    QString m_authModeRaw = QStringLiteral("keyAgent");
    QString m_password;
    bool m_hadStoredPassword = false;
    QString m_privateKeyPath;
    QString m_owner;
    QString m_osVersion;
    QString m_region;
    QString m_notes;
    QStringList m_tags;
    QString m_tagInput;
    bool m_hasExpiry = false;
    QDateTime m_expiryDate;
    bool m_showNewGroupField = false;
    QString m_newGroupName;
    QPointer<ServerGroup> m_createdGroup;
    QString m_errorMessage;
    std::optional<FormSnapshot> m_initialSnapshot;
    bool m_showDiscardAlert = false;
    bool m_showWarningAlert = false;
    QString m_warningMessage;
};
