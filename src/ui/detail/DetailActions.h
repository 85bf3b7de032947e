#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class AppStore;
class ModelContext;
class Server;
Q_MOC_INCLUDE("app/AppStore.h")
Q_MOC_INCLUDE("persistence/ModelContext.h")
Q_MOC_INCLUDE("models/Server.h")

// What the detail's buttons do beyond opening views: copying to the clipboard with a toast, and
// deleting a server with its password, its session records and the selection.
class DetailActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(ModelContext *context READ context WRITE setContext NOTIFY contextChanged)

public:
    explicit DetailActions(QObject *parent = nullptr) : QObject(parent) {}

    AppStore *store() const { return m_store; }
    void setStore(AppStore *store);
    ModelContext *context() const { return m_context; }
    void setContext(ModelContext *context);

    // Replaces the clipboard's content with `text` alone and shows `toast`.
    Q_INVOKABLE void copy(const QString &text, const QString &toast);
    // After the user confirmed: the keyring item goes (failures ignored), nothing stays selected
    // and no other server is selected by itself, the server and its records are deleted and saved
    // (a failed save is ignored), then "已删除 <name>".
    Q_INVOKABLE void deleteServer(Server *server);
    // The delete confirmation's message: the records go with the server, and the servers that
    // connect through it will connect directly.
    Q_INVOKABLE QString deleteMessage(Server *server) const;

signals:
    void storeChanged();
    void contextChanged();

private:
    QPointer<AppStore> m_store;
    QPointer<ModelContext> m_context;
};
