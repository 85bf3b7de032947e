// Any text given to the ~/.ssh/config parser yields entries that name one machine each, with a
// port ssh accepts and a chain of at most five such hops, never a crash; planning them links each
// new server to one that exists.

#include "models/Server.h"
#include "services/SSHConfigImporter.h"

#include <cstdint>
#include <cstdlib>

namespace {

bool namesOneMachine(const QString &name, const QString &host, qint64 port)
{
    const bool pattern = name.contains(u'*') || name.contains(u'?');
    return !name.isEmpty() && !pattern && !host.isEmpty() && port >= 1 && port <= 65535;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<SSHConfigImporter::ParsedHost> hosts = SSHConfigImporter::parse(text);
    for (const SSHConfigImporter::ParsedHost &host : hosts) {
        if (!namesOneMachine(host.alias, host.host, host.port) || host.jumps.size() > Server::maxJumpHops)
            std::abort();
        for (const SSHConfigImporter::JumpHop &hop : host.jumps) {
            if (hop.name.isEmpty() || hop.host.isEmpty() || hop.port < 1 || hop.port > 65535)
                std::abort();
        }
    }
    const SSHConfigImporter::ImportPlan plan = SSHConfigImporter::makePlan(hosts, {});
    for (const SSHConfigImporter::PlannedServer &server : plan.newServers) {
        if (server.jump.planned >= plan.newServers.size() || !server.jump.stored.isNull())
            std::abort();
    }
    return 0;
}
