#pragma once

#include <QList>

class Server;

namespace RecentServers {

// The servers ever connected, most recent first (equal times keep the given order), at most
// `limit` of them.
QList<Server *> pick(const QList<Server *> &servers, qsizetype limit);

inline constexpr qsizetype trayLimit = 5;

} // namespace RecentServers
