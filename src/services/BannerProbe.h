#pragma once

#include "services/SSHLaunchConfiguration.h"

#include <QByteArray>

#include <optional>

class ProbeCancellation;

// Whether an SSH server answers at the far end of an ssh that forwards its standard streams to it
// ("ssh -W"): the first line that comes back is the server's banner ("SSH-2.0-…").
namespace BannerProbe {

enum class Outcome {
    banner,            // the server's banner came back
    targetUnreachable, // the jump hosts let ssh in, but nothing SSH answered at the far end
    chainFailed,       // ssh did not get through the jump hosts (login, host key, a hop unreachable)
};

struct Result {
    Outcome outcome;
    // Whole milliseconds from starting ssh to the banner: the logins to the jump hosts included.
    std::optional<qint64> latencyMs;
};

// Blocking: runs the ssh in a session of its own (no terminal to ask on), waits at most
// deadlineSeconds for the banner, then ends it and everything it started. Cancelled, it ends at
// once with targetUnreachable.
Result run(const SSHLaunchConfiguration &configuration, double deadlineSeconds,
           const ProbeCancellation *cancellation = nullptr);

// What ssh's error output says when no banner came: the last jump host opening the forwarded
// channel and the far end refusing it means the chain itself worked.
Outcome failureOutcome(const QByteArray &errors);

} // namespace BannerProbe
