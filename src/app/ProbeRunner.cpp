/*
 * Starts the probes of one view and passes their results to the store's toasts. isProbing blocks a
 * second probe. A generation counter lets moveOn() free the runner without waiting, and the
 * running job's later finish then leaves isProbing alone.
 */
#include "app/ProbeRunner.h"

#include "app/AppStore.h"
#include "app/ProbeJob.h"
#include "persistence/ModelContext.h"
#include "services/SSHCommandBuilder.h"

// Uses the builder's ssh path until QML sets sshProgram.
ProbeRunner::ProbeRunner(QObject *parent)
    : QObject(parent), m_sshProgram(QString::fromLatin1(SSHCommandBuilder::sshPath))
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

void ProbeRunner::setSshProgram(const QString &program)
{
    if (m_sshProgram == program)
        return;
    m_sshProgram = program;
    emit sshProgramChanged();
}

void ProbeRunner::probe(Server *server)
{
    if (m_isProbing || !server)
        return;
    setProbing(true);
    ProbeJob *job = ProbeJob::start(server, m_context, m_sshProgram, {}, this);
    // The generation is captured at start; after moveOn() the numbers differ, so this job's end
    // does not clear a newer probe's isProbing, but its toast still appears.
    connect(job, &ProbeJob::finished, this, [this, job, generation = m_generation] {
        if (generation == m_generation)
            setProbing(false);
        // A reachable outcome goes to showToast, any other to showFailure; without a store nothing
        // is shown, but finished() is still emitted.
        if (m_store) {
            if (job->reachable())
                m_store->showToast(job->announcement());
            else
                m_store->showFailure(job->announcement());
        }
        emit finished();
    });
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
