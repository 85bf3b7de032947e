#include "services/ProbeThreads.h"

#include <QThreadPool>

QThreadPool *probeThreads()
{
    static QThreadPool *const pool = [] {
        auto *threads = new QThreadPool;
        // Room for a whole batch of the sidebar's probes (at most 16) beside the detail's own.
        threads->setMaxThreadCount(24);
        return threads;
    }();
    return pool;
}
