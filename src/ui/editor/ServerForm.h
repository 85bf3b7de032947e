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

// One field of the form as typed: the property, its getter, its setter (an equal value changes
// nothing and emits nothing), its own change signal and its member with the initial value. A
// change also emits checksChanged: the dirty flag, the checks and the messages follow the fields.
// clang-format off
#define SERVER_FORM_FIELD(Type, name, setter, initial)                                          \
    Q_PROPERTY(Type name READ name WRITE setter NOTIFY name##Changed)                           \
public:                                                                                         \
    Type name() const { return m_##name; }                                                      \
    void setter(const Type &value) { assign(m_##name, value, &ServerForm::name##Changed); }     \
    Q_SIGNAL void name##Changed();                                                              \
private:                                                                                        \
    Type m_##name{initial};
// clang-format on

// The server editor's state behind the sheet: every field as typed, seeded from the server (or
// the defaults for a new one), the checks that enable saving, the tags, the inline group, the
// unsaved-changes guard and the save. Nothing reaches the store until save() succeeds.
class ServerForm : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(ModelContext *context READ context WRITE setContext NOTIFY contextChanged)
    Q_PROPERTY(bool isEditing READ isEditing NOTIFY isEditingChanged)
    SERVER_FORM_FIELD(QString, name, setName, )
    SERVER_FORM_FIELD(QString, host, setHost, )
    SERVER_FORM_FIELD(QString, domain, setDomain, )
    SERVER_FORM_FIELD(QString, port, setPort, QStringLiteral("22"))
    SERVER_FORM_FIELD(QString, username, setUsername, )
    SERVER_FORM_FIELD(QString, environmentRaw, setEnvironmentRaw, QStringLiteral("dev"))
    SERVER_FORM_FIELD(QUuid, selectedGroupID, setSelectedGroupID, )
    SERVER_FORM_FIELD(QString, authModeRaw, setAuthModeRaw, QStringLiteral("keyAgent"))
    SERVER_FORM_FIELD(QString, password, setPassword, )
    SERVER_FORM_FIELD(bool, hadStoredPassword, setHadStoredPassword, false)
    SERVER_FORM_FIELD(QString, privateKeyPath, setPrivateKeyPath, )
    SERVER_FORM_FIELD(QString, owner, setOwner, )
    SERVER_FORM_FIELD(QString, osVersion, setOsVersion, )
    SERVER_FORM_FIELD(QString, region, setRegion, )
    SERVER_FORM_FIELD(QString, notes, setNotes, )
    SERVER_FORM_FIELD(QStringList, tags, setTags, )
    SERVER_FORM_FIELD(QString, tagInput, setTagInput, )
    SERVER_FORM_FIELD(bool, hasExpiry, setHasExpiry, false)
    SERVER_FORM_FIELD(QDateTime, expiryDate, setExpiryDate, )
    SERVER_FORM_FIELD(bool, showNewGroupField, setShowNewGroupField, false)
    SERVER_FORM_FIELD(QString, newGroupName, setNewGroupName, )
    SERVER_FORM_FIELD(bool, showDiscardAlert, setShowDiscardAlert, false)
    SERVER_FORM_FIELD(bool, showWarningAlert, setShowWarningAlert, false)
    Q_PROPERTY(QStringList groupChoices READ groupChoices NOTIFY groupChoicesChanged)
    Q_PROPERTY(int selectedGroupIndex READ selectedGroupIndex WRITE setSelectedGroupIndex NOTIFY
                   selectedGroupIndexChanged)
    // The chosen jump host's id ("" for none) and the name the picker shows.
    Q_PROPERTY(QString jumpServerID READ jumpServerID WRITE setJumpServerID NOTIFY jumpServerIDChanged)
    Q_PROPERTY(QString jumpServerName READ jumpServerName NOTIFY jumpServerNameChanged)
    Q_PROPERTY(QString expiryText READ expiryText NOTIFY expiryTextChanged)
    Q_PROPERTY(QString warningMessage READ warningMessage NOTIFY warningMessageChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(QString portValidationMessage READ portValidationMessage NOTIFY checksChanged)
    Q_PROPERTY(QString hostValidationMessage READ hostValidationMessage NOTIFY checksChanged)
    Q_PROPERTY(QString footerMessage READ footerMessage NOTIFY checksChanged)
    Q_PROPERTY(bool isValid READ isValid NOTIFY checksChanged)
    Q_PROPERTY(bool isDirty READ isDirty NOTIFY checksChanged)
    Q_PROPERTY(bool canAddTag READ canAddTag NOTIFY checksChanged)
    Q_PROPERTY(bool canCreateGroup READ canCreateGroup NOTIFY checksChanged)

public:
    explicit ServerForm(QObject *parent = nullptr);

    AppStore *store() const { return m_store; }
    void setStore(AppStore *store);
    ModelContext *context() const { return m_context; }
    void setContext(ModelContext *context);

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
    void storeChanged();
    void contextChanged();
    void isEditingChanged();
    void groupChoicesChanged();
    void selectedGroupIndexChanged();
    void jumpServerIDChanged();
    void jumpServerNameChanged();
    void expiryTextChanged();
    void warningMessageChanged();
    void errorMessageChanged();
    void checksChanged();

private:
    void dismiss();
    QList<ServerGroup *> groups() const;
    template <typename T> void assign(T &member, const T &value, void (ServerForm::*changed)())
    {
        if (member == value)
            return;
        member = value;
        emit(this->*changed)();
        emit checksChanged();
    }

    QPointer<AppStore> m_store;
    QPointer<ModelContext> m_context;
    QPointer<Server> m_server;
    QUuid m_jumpServerID;
    QPointer<ServerGroup> m_createdGroup;
    QString m_errorMessage;
    std::optional<FormSnapshot> m_initialSnapshot;
    QString m_warningMessage;
};

#undef SERVER_FORM_FIELD
