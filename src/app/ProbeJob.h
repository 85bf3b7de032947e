#pragma once

#include "services/ServerProbe.h"

#include <QFutureWatcher>
#include <QObject>
#include <QPointer>

#include <memory>

class ModelContext;
class ProbeCancellation;
class Server;

// One probe of one server, started from the main thread: reads what the probe needs from the
// records, runs it on the probe threads, then writes the result to the server it was started for
// (also when the view has moved on): the time, the latency, the jump host measured in its place,
// and saves (a failed save is logged and ignored). A cancelled probe writes nothing. The job
// deletes itself after finished().
class ProbeJob : public QObject {
    Q_OBJECT

public:
    static ProbeJob *start(Server *server, ModelContext *context, const QString &sshProgram,
                           std::shared_ptr<ProbeCancellation> cancellation = {}, QObject *parent = nullptr);

    Server *server() const { return m_server; }
    bool reachable() const { return m_outcome.latencyMs.has_value(); }
    // For the toast: "已连通 · 12 ms" or "无法连接到 host:port" (the host measured), behind
    // "经由 <name> 检测 · " when the first jump host stood in for the server.
    QString announcement() const;

signals:
    // The result is stored, or the probe was cancelled.
    void finished();

private:
    ProbeJob(Server *server, ModelContext *context, QObject *parent);
    void store();

    QPointer<Server> m_server;
    QPointer<Server> m_firstHop;
    QPointer<ModelContext> m_context;
    ServerProbe::Plan m_plan;
    QString m_host; // the server's
    qint64 m_port = 0;
    QString m_firstHopName;
    std::shared_ptr<ProbeCancellation> m_cancellation;
    QFutureWatcher<ServerProbe::Outcome> m_watcher;
    ServerProbe::Outcome m_outcome;
};
