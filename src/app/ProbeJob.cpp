/*
 * Runs one server probe off the main thread and writes the outcome back. start() copies what the
 * probe needs and connects the watcher's finished to store(). store() updates the server unless it
 * is gone or the probe was cancelled, saves, emits finished() and schedules the job's deletion.
 * announcement() builds the toast only from the copies.
 */
#include "app/ProbeJob.h"

#include "models/Clock.h"
#include "models/Server.h"
#include "persistence/ModelContext.h"
#include "services/ProbeCancellation.h"

ProbeJob::ProbeJob(Server *server, ModelContext *context, QObject *parent)
    : QObject(parent), m_server(server), m_context(context)
{
}

ProbeJob *ProbeJob::start(Server *server, ModelContext *context, const QString &sshProgram,
                          std::shared_ptr<ProbeCancellation> cancellation, QObject *parent)
{
    auto *job = new ProbeJob(server, context, parent);
    job->m_plan = ServerProbe::plan(*server, sshProgram);
    // Copied now, because the server and the first hop are held through QPointer and may be gone
    // when the text is built.
    job->m_host = server->host();
    job->m_port = server->port();
    if (const QList<Server *> chain = server->jumpChain(); !chain.isEmpty()) {
        job->m_firstHop = chain.constFirst();
        job->m_firstHopName = chain.constFirst()->name();
    }
    job->m_cancellation = std::move(cancellation);
    // Connected before setFuture, so a future that has already finished still reaches store().
    connect(&job->m_watcher, &QFutureWatcherBase::finished, job, &ProbeJob::store);
    job->m_watcher.setFuture(ServerProbe::start(job->m_plan, job->m_cancellation));
    return job;
}

void ProbeJob::store()
{
    m_outcome = m_watcher.result();
    // A cancelled probe still emits finished(), but writes nothing to the server.
    const bool cancelled = m_cancellation && m_cancellation->isCancelled();
    if (m_server && !cancelled) {
        m_server->setLastProbeAt(Clock::current().now());
        m_server->setLastLatencyMs(m_outcome.latencyMs);
        m_server->setLastProbeStandIn(m_outcome.atFirstHop ? m_firstHop.data() : nullptr);
        if (m_context && !m_context->save())
            qWarning("probe result of server %s could not be saved", qPrintable(m_server->id().toString()));
    }
    emit finished();
    // deleteLater lets the handlers of finished() still read reachable() and announcement() from
    // this job.
    deleteLater();
}

QString ProbeJob::announcement() const
{
    if (m_outcome.latencyMs) {
        const QString connected =
            QStringLiteral("已连通 · ") + QString::number(*m_outcome.latencyMs) + QStringLiteral(" ms");
        return m_outcome.atFirstHop
                   ? QStringLiteral("经由 ") + m_firstHopName + QStringLiteral(" 检测 · ") + connected
                   : connected;
    }
    if (!m_outcome.atFirstHop)
        return QStringLiteral("无法连接到 ") + m_host + QLatin1Char(':') + QString::number(m_port);
    return QStringLiteral("经由 ") + m_firstHopName + QStringLiteral(" 检测 · 无法连接到 ") + m_plan.host +
           QLatin1Char(':') + QString::number(m_plan.port);
}
