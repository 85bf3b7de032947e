#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>

class AppStore;
class ModelContext;
class ProbeCancellation;
class Server;
Q_MOC_INCLUDE("app/AppStore.h")
Q_MOC_INCLUDE("persistence/ModelContext.h")

// "检测全部" of the server list: probes every server listed when it starts (the store's filtered
// servers), a limited number at a time, each result stored where a single probe stores it.
// Stopping cancels the probes under way (they store nothing) and starts no more.
class ProbeAllModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(ModelContext *context READ context WRITE setContext NOTIFY contextChanged)
    // The ssh client run for probes through jump hosts.
    Q_PROPERTY(QString sshProgram READ sshProgram WRITE setSshProgram NOTIFY sshProgramChanged)
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningChanged)
    // Probes of this run that have stored their result, and how many servers it covers.
    Q_PROPERTY(int done READ done NOTIFY progressChanged)
    Q_PROPERTY(int total READ total NOTIFY progressChanged)
    // Probes under way.
    Q_PROPERTY(int underWay READ underWay NOTIFY underWayChanged)
    // "正在检测 37/120" while running, else empty.
    Q_PROPERTY(QString progressText READ progressText NOTIFY progressChanged)
    // "检测全部", or "停止" while running.
    Q_PROPERTY(QString actionText READ actionText NOTIFY isRunningChanged)

public:
    // Enough to go through a large list quickly without opening a flood of connections (and of
    // ssh processes, for servers behind jump hosts) at once.
    static constexpr int maximumUnderWay = 16;

    explicit ProbeAllModel(QObject *parent = nullptr);
    ~ProbeAllModel() override;

    AppStore *store() const { return m_store; }
    void setStore(AppStore *store);
    ModelContext *context() const { return m_context; }
    void setContext(ModelContext *context);
    QString sshProgram() const { return m_sshProgram; }
    void setSshProgram(const QString &program);
    bool isRunning() const { return m_cancellation != nullptr; }
    int done() const { return m_done; }
    int total() const { return int(m_servers.size()); }
    int underWay() const { return m_underWay; }
    QString progressText() const;
    QString actionText() const;

    // Ignored while running, and when nothing is listed.
    Q_INVOKABLE void start();
    Q_INVOKABLE void stop();
    // The button: start, or stop while running.
    Q_INVOKABLE void trigger();

signals:
    void storeChanged();
    void contextChanged();
    void sshProgramChanged();
    void isRunningChanged();
    void progressChanged();
    void underWayChanged();

private:
    void fill();
    void setUnderWay(int count);

    QPointer<AppStore> m_store;
    QPointer<ModelContext> m_context;
    QString m_sshProgram;
    // The run's servers in list order; m_next is the first not yet started.
    QList<QPointer<Server>> m_servers;
    qsizetype m_next = 0;
    int m_done = 0;
    int m_underWay = 0;
    // Set while running; each run has its own, so that probes of a stopped run are told apart.
    std::shared_ptr<ProbeCancellation> m_cancellation;
};
