/*
 * Declares the sidebar's group editor, which QML binds to. Alert visibility and titles are
 * properties recomputed from the naming and deletion state, and the invokable begin, cancel and
 * commit methods change that state. The store and context are guarded pointers, so either may be
 * unset or destroyed; the methods then skip the work that needs it.
 */
#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class AppStore;
class ModelContext;
class ServerGroup;
Q_MOC_INCLUDE("app/AppStore.h")
Q_MOC_INCLUDE("persistence/ModelContext.h")
Q_MOC_INCLUDE("models/ServerGroup.h")

// Creating, renaming and deleting groups from the sidebar, behind its two alerts: the name alert
// (create or rename) and the delete alert. Save failures are ignored: the change stays in memory.
class GroupEditor : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(ModelContext *context READ context WRITE setContext NOTIFY contextChanged)
    Q_PROPERTY(QString nameDraft READ nameDraft WRITE setNameDraft NOTIFY nameDraftChanged)
    Q_PROPERTY(bool showsNameAlert READ showsNameAlert NOTIFY namingChanged)
    Q_PROPERTY(QString nameAlertTitle READ nameAlertTitle NOTIFY namingChanged)
    Q_PROPERTY(QString nameConfirmTitle READ nameConfirmTitle NOTIFY namingChanged)
    Q_PROPERTY(bool showsDeleteAlert READ showsDeleteAlert NOTIFY deletionChanged)
    Q_PROPERTY(QString deleteAlertTitle READ deleteAlertTitle NOTIFY deletionChanged)

public:
    // none means no name alert is in progress; commitName does nothing in it.
    enum class NamingMode { none, create, rename };

    explicit GroupEditor(QObject *parent = nullptr);

    AppStore *store() const { return m_store; }
    void setStore(AppStore *store);
    ModelContext *context() const { return m_context; }
    void setContext(ModelContext *context);
    QString nameDraft() const { return m_nameDraft; }
    void setNameDraft(const QString &draft);
    bool showsNameAlert() const { return m_showsNameAlert; }
    QString nameAlertTitle() const;
    QString nameConfirmTitle() const;
    bool showsDeleteAlert() const { return m_showsDeleteAlert; }
    QString deleteAlertTitle() const;

    Q_INVOKABLE void beginCreate();
    Q_INVOKABLE void beginRename(ServerGroup *group);
    // The name alert's buttons; both close it.
    Q_INVOKABLE void cancelNaming();
    Q_INVOKABLE void commitName();

    Q_INVOKABLE void beginDelete(ServerGroup *group);
    // The delete alert's buttons; both close it.
    Q_INVOKABLE void cancelDeletion();
    Q_INVOKABLE void deletePendingGroup();

signals:
    void storeChanged();
    void contextChanged();
    void nameDraftChanged();
    void namingChanged();
    void deletionChanged();

private:
    // Sets the mode, the renamed group and the alert flag together, with one signal.
    void setNaming(NamingMode mode, ServerGroup *group, bool showsAlert);
    void setDeletion(ServerGroup *group, bool showsAlert);
    // toast and refuse report through the store and do nothing when it is unset.
    void toast(const QString &text);
    void refuse(const QString &text);

    QPointer<AppStore> m_store;
    QPointer<ModelContext> m_context;
    NamingMode m_namingMode = NamingMode::none;
    // Only set in rename mode; null when creating or when the group was destroyed.
    QPointer<ServerGroup> m_renamingGroup;
    QString m_nameDraft;
    // Shown by QML as the name alert; cleared by every commit or cancel.
    bool m_showsNameAlert = false;
    // The group the delete alert names, held until the confirm or cancel clears it.
    QPointer<ServerGroup> m_pendingDeletion;
    bool m_showsDeleteAlert = false;
};
