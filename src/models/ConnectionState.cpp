/*
 * Derives reachability from the last probe's time and latency, and gives each state a display
 * label and a code name.
 */
#include "models/ConnectionState.h"

// Example: no probe yet gives unknown; a probe with no latency gives offline; 300 ms gives online
// and 301 ms a warning.
ConnectionState connectionState(const std::optional<QDateTime> &lastProbeAt,
                                const std::optional<qint64> &lastLatencyMs)
{
    if (!lastProbeAt)
        return ConnectionState::unknown;
    if (!lastLatencyMs)
        return ConnectionState::offline;
    return *lastLatencyMs <= onlineLatencyLimitMs ? ConnectionState::online : ConnectionState::warning;
}

QString label(ConnectionState state)
{
    switch (state) {
    case ConnectionState::unknown:
        return QStringLiteral("未检测");
    case ConnectionState::online:
        return QStringLiteral("在线");
    case ConnectionState::warning:
        return QStringLiteral("告警");
    case ConnectionState::offline:
        return QStringLiteral("离线");
    }
    // Reached only for a value outside the enum's four states.
    return {};
}

QString name(ConnectionState state)
{
    switch (state) {
    case ConnectionState::unknown:
        return QStringLiteral("unknown");
    case ConnectionState::online:
        return QStringLiteral("online");
    case ConnectionState::warning:
        return QStringLiteral("warning");
    case ConnectionState::offline:
        return QStringLiteral("offline");
    }
    return {};
}
