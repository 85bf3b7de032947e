// The plan of a ~/.ssh/config import: which hosts are new, and which server each hop of their
// ProxyJump chains goes to.

#include "services/SSHConfigImporter.h"

#include "models/Server.h"

#include <QHash>

namespace SSHConfigImporter {

namespace {

// A server a hop may go to: one the plan makes, one stored, or none (connect directly).
struct Candidate {
    qsizetype planned = -1;
    Server *stored = nullptr;

    bool operator==(const Candidate &) const = default;
    QString id() const
    {
        if (planned >= 0)
            return u'p' + QString::number(planned);
        return stored ? stored->id().toString() : QString();
    }
};

class Planner {
public:
    explicit Planner(const QList<Server *> &existingServers)
    {
        for (Server *server : existingServers) {
            if (!m_storedNamed.contains(server->name()))
                m_storedNamed.insert(server->name(), server);
            m_byAddress[addressKey(server->host(), server->port(), server->username())].append({-1, server});
        }
    }

    ImportPlan plan(const QList<ParsedHost> &hosts)
    {
        for (const ParsedHost &host : hosts) {
            const auto same = m_byAddress.constFind(addressKey(host.host, host.port, host.user));
            if (same != m_byAddress.cend()) {
                // Skipped, yet a hop naming its alias still reaches that machine.
                ++m_plan.skipped;
                if (!m_aliases.contains(host.alias))
                    m_aliases.insert(host.alias, same->first());
                continue;
            }
            const Candidate entry{add(host, false), nullptr};
            if (!m_aliases.contains(host.alias))
                m_aliases.insert(host.alias, entry);
        }
        const qsizetype entries = m_plan.newServers.size();
        for (qsizetype i = 0; i < entries; ++i)
            link(i);
        for (qsizetype i = 0; i < m_plan.newServers.size(); ++i)
            m_plan.newServers[i].jump = plannedJump(m_jumps.at(i));
        return m_plan;
    }

private:
    enum class Linking { pending, running, done };

    qsizetype add(ParsedHost host, bool isHop, Candidate jump = {})
    {
        const qsizetype index = m_plan.newServers.size();
        m_byAddress[addressKey(host.host, host.port, host.user)].append({index, nullptr});
        m_plan.newServers.append({std::move(host), {}, isHop});
        m_jumps.append(jump);
        m_linking.append(isHop ? Linking::done : Linking::pending);
        return index;
    }

    // The jump host of a planned entry, its chain linked first; nothing while that is under way
    // (a chain that reaches the entry again through a later hop).
    std::optional<Candidate> link(qsizetype index)
    {
        if (m_linking.at(index) == Linking::done)
            return m_jumps.at(index);
        if (m_linking.at(index) == Linking::running)
            return std::nullopt;
        m_linking[index] = Linking::running;
        Candidate previous;
        const QList<JumpHop> hops = m_plan.newServers.at(index).host.jumps;
        for (const JumpHop &hop : hops)
            previous = serverFor(hop, previous);
        m_jumps[index] = previous;
        m_linking[index] = Linking::done;
        return previous;
    }

    std::optional<Candidate> jumpOf(const Candidate &candidate)
    {
        if (candidate.planned >= 0)
            return link(candidate.planned);
        return Candidate{-1, candidate.stored->jumpServer()};
    }

    QString nameOf(const Candidate &candidate) const
    {
        if (candidate.planned >= 0)
            return m_plan.newServers.at(candidate.planned).host.alias;
        return candidate.stored ? candidate.stored->name() : QString();
    }

    ParsedHost destinationOf(const Candidate &candidate) const
    {
        if (candidate.planned >= 0) {
            const ParsedHost &host = m_plan.newServers.at(candidate.planned).host;
            return {host.alias, host.host, host.user, host.port, host.identityFile};
        }
        const Server *server = candidate.stored;
        return {server->name(), server->host(), server->username(), server->port(), server->privateKeyPath()};
    }

    // The server for a hop reached through `previous`: the entry of its alias, a stored server of
    // its name, or any server with its address, provided it goes through `previous` itself; else
    // a new server like the first of those but with that chain, or a new one for the hop alone.
    Candidate serverFor(const JumpHop &hop, const Candidate &previous)
    {
        QList<Candidate> candidates;
        if (hop.isPlainName) {
            if (const auto alias = m_aliases.constFind(hop.name); alias != m_aliases.cend())
                candidates.append(*alias);
            else if (Server *named = m_storedNamed.value(hop.name))
                candidates.append({-1, named});
        }
        for (const Candidate &same : m_byAddress.value(addressKey(hop.host, hop.port, hop.user))) {
            if (!candidates.contains(same))
                candidates.append(same);
        }
        for (const Candidate &candidate : std::as_const(candidates)) {
            if (jumpOf(candidate) == previous)
                return candidate;
        }
        if (candidates.isEmpty())
            return {add({hop.name, hop.host, hop.user, hop.port, hop.identityFile}, true, previous), nullptr};

        const Candidate base = candidates.first();
        const QString variantKey = base.id() + u'>' + previous.id();
        if (const auto made = m_variants.constFind(variantKey); made != m_variants.cend())
            return {*made, nullptr};
        ParsedHost variant = destinationOf(base);
        variant.alias = previous == Candidate{}
                            ? QStringLiteral("%1（直连）").arg(variant.alias)
                            : QStringLiteral("%1（经由 %2）").arg(variant.alias, nameOf(previous));
        const qsizetype index = add(std::move(variant), true, previous);
        m_variants.insert(variantKey, index);
        return {index, nullptr};
    }

    PlannedJump plannedJump(const Candidate &candidate) const
    {
        PlannedJump jump;
        jump.planned = candidate.planned;
        if (candidate.stored)
            jump.stored = candidate.stored->id();
        jump.name = nameOf(candidate);
        return jump;
    }

    ImportPlan m_plan;
    QList<Candidate> m_jumps;
    QList<Linking> m_linking;
    QHash<QString, Candidate> m_aliases;
    QHash<QString, Server *> m_storedNamed;
    QHash<QString, QList<Candidate>> m_byAddress;
    QHash<QString, qsizetype> m_variants;
};

} // namespace

ImportPlan makePlan(const QList<ParsedHost> &hosts, const QList<Server *> &existingServers)
{
    return Planner(existingServers).plan(hosts);
}

} // namespace SSHConfigImporter
