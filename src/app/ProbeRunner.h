#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class AppStore;
class ModelContext;
class Server;
Q_MOC_INCLUDE("app/AppStore.h")
Q_MOC_INCLUDE("persistence/ModelContext.h")
Q_MOC_INCLUDE("models/Server.h")

// The reachability probe of one detail view (see ProbeJob): at most one runs at a time for the
// server shown; its result is written to the server it was started for (also when the view has
// moved on to another server), saved, and announced with a toast.
class ProbeRunner : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(ModelContext *context READ context WRITE setContext NOTIFY contextChanged)
    Q_PROPERTY(bool isProbing READ isProbing NOTIFY isProbingChanged)
    // The ssh client run for a probe through jump hosts.
    Q_PROPERTY(QString sshProgram READ sshProgram WRITE setSshProgram NOTIFY sshProgramChanged)

public:
    explicit ProbeRunner(QObject *parent = nullptr);

    AppStore *store() const { return m_store; }
    void setStore(AppStore *store);
    ModelContext *context() const { return m_context; }
    void setContext(ModelContext *context);
    bool isProbing() const { return m_isProbing; }
    QString sshProgram() const { return m_sshProgram; }
    void setSshProgram(const QString &program);

    // Ignored while a probe of this runner is running.
    Q_INVOKABLE void probe(Server *server);
    // The view shows another server: a running probe still stores and announces its result, but
    // the runner is free for a probe of the new server.
    Q_INVOKABLE void moveOn();

signals:
    void storeChanged();
    void contextChanged();
    void isProbingChanged();
    void sshProgramChanged();
    // The result has been stored and announced.
    void finished();

private:
    void setProbing(bool probing);

    QPointer<AppStore> m_store;
    QPointer<ModelContext> m_context;
    QString m_sshProgram;
    bool m_isProbing = false;
    // Counts moveOn(): a probe started before the last one no longer owns isProbing.
    quint64 m_generation = 0;
};
