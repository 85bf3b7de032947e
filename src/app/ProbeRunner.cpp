#include "ProbeRunner.h"

#include "AppStore.h"
#include "ConnectionProbe.h"
#include "ModelContext.h"
#include "Server.h"

#include <QFutureWatcher>

ProbeRunner::ProbeRunner(QObject *parent) : QObject(parent)
{
}

void ProbeRunner::setStore(AppStore *store)
{
    if (m_store == store)
        return;
    m_store = store;
    emit storeChanged();
}

void ProbeRunner::setContext(ModelContext *context)
{
    if (m_context == context)
        return;
    m_context = context;
    emit contextChanged();
}

void ProbeRunner::probe(Server *server)
{
    if (m_isProbing || !server)
        return;
    setProbing(true);
    const QString host = server->host();
    const qint64 port = server->port();
    QPointer<Server> target(server);
    auto *watcher = new QFutureWatcher<std::optional<qint64>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, target, host, port,
                                                          generation = m_generation] {
        const std::optional<qint64> latency = watcher->result();
        watcher->deleteLater();
        if (target) {
            target->setLastProbeAt(QDateTime::currentDateTimeUtc());
            target->setLastLatencyMs(latency);
            if (m_context && !m_context->save())
                qWarning("probe result of server %s could not be saved", qPrintable(target->id().toString()));
        }
        if (generation == m_generation)
            setProbing(false);
        if (m_store) {
            if (latency)
                m_store->showToast(QStringLiteral("已连通 · ") + QString::number(*latency) + QStringLiteral(" ms"));
            else
                m_store->showFailure(QStringLiteral("无法连接到 ") + host + QLatin1Char(':') + QString::number(port));
        }
        emit finished();
    });
    watcher->setFuture(ConnectionProbe::latency(host, int(port), timeoutSeconds));
}

void ProbeRunner::moveOn()
{
    ++m_generation;
    setProbing(false);
}

void ProbeRunner::setProbing(bool probing)
{
    if (m_isProbing == probing)
        return;
    m_isProbing = probing;
    emit isProbingChanged();
}
