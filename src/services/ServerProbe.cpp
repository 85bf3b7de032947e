/*
 * Reduces a server's records to a Plan on the calling thread, so that run() and start() need only
 * that copy and never touch the Server objects. routeOf picks the route from the jump chain;
 * plan() fills in where to connect and, for a chain, the ssh to launch. run() carries the plan out
 * and blocks; start() queues it on the probe threads.
 */
#include "services/ServerProbe.h"

#include "models/Server.h"
#include "services/BannerProbe.h"
#include "services/ConnectionProbe.h"
#include "services/ProbeCancellation.h"
#include "services/ProbeThreads.h"
#include "services/SSHCommandBuilder.h"

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace ServerProbe {

Route routeOf(const Server &server)
{
    const QList<Server *> chain = server.jumpChain();
    if (chain.isEmpty())
        return Route::direct;
    // One hop with password authentication is enough to give up on the chain. For a chain of any
    // length the first hop is then measured in place of the server.
    const bool asks = std::any_of(chain.cbegin(), chain.cend(),
                                  [](const Server *hop) { return hop->authMode() == AuthMode::password; });
    return asks ? Route::firstHop : Route::throughChain;
}

Plan plan(const Server &server, const QString &sshProgram)
{
    Plan plan;
    plan.route = routeOf(server);
    const QList<Server *> chain = server.jumpChain();
    // Direct TCP connects go to the first hop whenever there is a chain: routes firstHop and
    // throughChain both use it, the latter as its fallback.
    const Server &direct = chain.isEmpty() ? server : *chain.constFirst();
    plan.host = direct.host();
    plan.port = int(direct.port());
    if (plan.route == Route::throughChain) {
        // Example: two hops give 4.0 × (2 + 1) = 12 seconds for the whole banner fetch.
        plan.chain = SSHCommandBuilder::bannerProbeConfiguration(server, int(timeoutSeconds), sshProgram);
        // Every hop may take its connect timeout, and the far end answers within one more.
        plan.chainDeadlineSeconds = timeoutSeconds * double(chain.size() + 1);
    }
    return plan;
}

Outcome run(const Plan &plan, const ProbeCancellation *cancellation)
{
    if (plan.route == Route::throughChain) {
        const BannerProbe::Result result =
            BannerProbe::run(plan.chain, plan.chainDeadlineSeconds, cancellation);
        // Only a failed chain falls back to the TCP probe. Any other outcome returns the banner
        // latency as is, with atFirstHop false.
        if (result.outcome != BannerProbe::Outcome::chainFailed)
            return {result.latencyMs, false};
    }
    // atFirstHop is true for firstHop and for a throughChain whose chain failed, since both
    // measure only the first hop.
    return {ConnectionProbe::connectLatency(plan.host, plan.port, timeoutSeconds, cancellation),
            plan.route != Route::direct};
}

QFuture<Outcome> start(const Plan &plan, std::shared_ptr<const ProbeCancellation> cancellation)
{
    // The plan is copied into the task, and the shared_ptr copy keeps the cancellation object
    // alive until run() returns. With the default empty pointer, run() gets a null cancellation.
    return QtConcurrent::run(probeThreads(), [plan, cancellation] { return run(plan, cancellation.get()); });
}

} // namespace ServerProbe
