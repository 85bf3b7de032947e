/*
 * Keeps only servers with a last connection time, sorts them newest first with a stable sort so
 * equal times keep input order, then cuts the list; seven such servers with a limit of 5 give the
 * five newest.
 */
#include "ui/tray/RecentServers.h"

#include "models/Server.h"

#include <algorithm>

namespace RecentServers {

QList<Server *> pick(const QList<Server *> &servers, qsizetype limit)
{
    QList<Server *> connected;
    for (Server *server : servers) {
        if (server->lastConnectedAt())
            connected.append(server);
    }
    std::stable_sort(connected.begin(), connected.end(), [](const Server *left, const Server *right) {
        return *left->lastConnectedAt() > *right->lastConnectedAt();
    });
    if (connected.size() > limit)
        connected.resize(limit);
    return connected;
}

} // namespace RecentServers
