/*
 * Probes a batch of servers, a limited number at a time. start copies the store's filtered servers
 * as weak pointers, and fill keeps up to maximumUnderWay ProbeJobs going. Each job's finished
 * signal lowers the under-way count, raises done and calls fill again, so the run ends when done
 * reaches total. The per-run ProbeCancellation serves as the running flag and as the run's
 * identity, so jobs that finish after a stop or a newer start change nothing.
 */
#include "ui/sidebar/ProbeAllModel.h"

#include "app/AppStore.h"
#include "app/ProbeJob.h"
#include "models/Server.h"
#include "persistence/ModelContext.h"
#include "services/ProbeCancellation.h"
#include "services/SSHCommandBuilder.h"

ProbeAllModel::ProbeAllModel(QObject *parent)
    : QObject(parent), m_sshProgram(QString::fromLatin1(SSHCommandBuilder::sshPath))
{
}

ProbeAllModel::~ProbeAllModel()
{
    // Cancels the run's probes under way so that they end with the model.
    if (m_cancellation)
        m_cancellation->cancel();
}

void ProbeAllModel::setStore(AppStore *store)
{
    if (m_store == store)
        return;
    m_store = store;
    emit storeChanged();
}

void ProbeAllModel::setContext(ModelContext *context)
{
    if (m_context == context)
        return;
    m_context = context;
    emit contextChanged();
}

void ProbeAllModel::setSshProgram(const QString &program)
{
    if (m_sshProgram == program)
        return;
    m_sshProgram = program;
    emit sshProgramChanged();
}

QString ProbeAllModel::progressText() const
{
    if (!isRunning())
        return {};
    // For example, 37 servers finished out of 120 listed gives the counter 37/120.
    return QStringLiteral("正在检测 %1/%2").arg(m_done).arg(total());
}

QString ProbeAllModel::actionText() const
{
    return isRunning() ? QStringLiteral("停止") : QStringLiteral("检测全部");
}

void ProbeAllModel::start()
{
    if (isRunning() || !m_store || m_store->filteredServers().isEmpty())
        return;
    // The servers are copied at start, so the run keeps its list even if the filter changes
    // meanwhile.
    m_servers.clear();
    for (Server *server : m_store->filteredServers())
        m_servers.append(server);
    m_next = 0;
    m_done = 0;
    // Each run gets a fresh token; the finished handlers compare its raw pointer to tell runs
    // apart.
    m_cancellation = std::make_shared<ProbeCancellation>();
    emit isRunningChanged();
    emit progressChanged();
    fill();
}

void ProbeAllModel::stop()
{
    if (!isRunning())
        return;
    m_cancellation->cancel();
    m_cancellation.reset();
    // The stopped run's finished handlers return early and never lower the count, so it is zeroed
    // here.
    setUnderWay(0);
    emit isRunningChanged();
    emit progressChanged();
}

void ProbeAllModel::trigger()
{
    if (isRunning())
        stop();
    else
        start();
}

// Starts probes up to the limit (a server deleted meanwhile counts as done), and ends the run
// when every server is done.
void ProbeAllModel::fill()
{
    while (m_underWay < maximumUnderWay && m_next < m_servers.size()) {
        // m_next advances even past a deleted server, so each entry is visited once.
        Server *server = m_servers.at(m_next++);
        if (!server) {
            ++m_done;
            continue;
        }
        setUnderWay(m_underWay + 1);
        ProbeJob *job = ProbeJob::start(server, m_context, m_sshProgram, m_cancellation, this);
        // Captures this run's token; after stop, or stop then start, m_cancellation differs and
        // the late job is ignored.
        connect(job, &ProbeJob::finished, this, [this, run = m_cancellation.get()] {
            if (run != m_cancellation.get())
                return; // of a stopped run
            setUnderWay(m_underWay - 1);
            ++m_done;
            fill();
        });
    }
    // Checked after the loop, so a run whose servers were all deleted (for example 3 null entries,
    // done 3 of 3) ends in the same call that starts it.
    if (m_done == total()) {
        m_cancellation.reset();
        emit isRunningChanged();
    }
    emit progressChanged();
}

void ProbeAllModel::setUnderWay(int count)
{
    if (m_underWay == count)
        return;
    m_underWay = count;
    emit underWayChanged();
}
