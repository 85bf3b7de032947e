#pragma once

#include <QFuture>
#include <QString>

#include <optional>

class ProbeCancellation;

// Can a TCP connection to a host and port be opened, and how long does the handshake take? Sends
// no data. Every failure (unresolvable, refused, unreachable, timed out) is an empty result.
namespace ConnectionProbe {

// Runs connectLatency on the thread pool; the future always runs to its end.
QFuture<std::optional<qint64>> latency(const QString &host, int port, double timeoutSeconds);

// Blocking: resolves the host and tries its addresses in the resolver's order, each with the full
// timeout. Whole milliseconds of the first successful connect, truncated. A cancelled probe ends
// without a result (name resolution itself cannot be cut short).
std::optional<qint64> connectLatency(const QString &host, int port, double timeoutSeconds,
                                     const ProbeCancellation *cancellation = nullptr);

} // namespace ConnectionProbe
