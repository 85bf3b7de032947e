#pragma once

#include "services/SSHLaunchConfiguration.h"

#include <QFuture>
#include <QString>

#include <memory>
#include <optional>

class ProbeCancellation;
class Server;

// How reachable one server is. A server without jump hosts: a timed TCP connect to its SSH port.
// A server behind jump hosts that all log in without asking (agent or a key without passphrase):
// its SSH banner fetched through them, and the time that took. Otherwise (a hop logs in with a
// password, or the logins fail): a TCP connect to the first hop, and the result says so.
namespace ServerProbe {

// Each TCP connect, and each hop's connect through the chain.
inline constexpr double timeoutSeconds = 4.0;

enum class Route { direct, throughChain, firstHop };

// What the probe of one server does, read from the records on the main thread.
struct Plan {
    Route route = Route::direct;
    QString host; // the host and port connected to directly: the server's, or its first hop's
    int port = 0;
    SSHLaunchConfiguration chain = {}; // throughChain: the ssh that fetches the banner
    double chainDeadlineSeconds = 0;
};

// A chain with a password hop cannot be passed without asking: the hop's own authentication mode
// says so (what the keyring holds is not looked at).
Route routeOf(const Server &server);
Plan plan(const Server &server, const QString &sshProgram);

struct Outcome {
    std::optional<qint64> latencyMs;
    bool atFirstHop = false; // the first hop was measured in place of the server
};

// Blocking. A chain that fails is followed by the probe of its first hop.
Outcome run(const Plan &plan, const ProbeCancellation *cancellation = nullptr);
// run() on the probe threads; it always runs to its end (or until cancelled).
QFuture<Outcome> start(const Plan &plan, std::shared_ptr<const ProbeCancellation> cancellation = {});

} // namespace ServerProbe
