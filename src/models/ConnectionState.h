#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// Reachability as the last probe left it; never stored.
enum class ConnectionState { unknown, online, warning, offline };

// Probes at or below this latency count as online, slower ones as a warning.
inline constexpr qint64 onlineLatencyLimitMs = 300;

ConnectionState connectionState(const std::optional<QDateTime> &lastProbeAt,
                                const std::optional<qint64> &lastLatencyMs);
QString label(ConnectionState state);
// The state's name in code ("online"), for views that colour by it.
QString name(ConnectionState state);
