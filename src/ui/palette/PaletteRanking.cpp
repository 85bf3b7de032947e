/*
 * Picks and orders the servers the command palette lists. Each Candidate caches a server's
 * lower-cased search text, its lower-cased name and its collation sort key. results filters the
 * candidates by substring and keeps only the first few under a ranking, using firstOrdered rather
 * than a full sort. A blank query skips matching and ranks every server by its last connection
 * instead.
 */
#include "ui/palette/PaletteRanking.h"

#include "models/Server.h"
#include "models/Tag.h"

#include <QLocale>

#include <algorithm>

namespace PaletteRanking {

QString searchText(const Server &server)
{
    // Empty fields still add their separating space. Because the parts are joined, a query
    // containing a space can match across the end of one field and the start of the next.
    QStringList parts{server.name(),     server.host(),  server.domain(),
                      server.username(), server.owner(), server.region()};
    QStringList tags;
    for (const Tag *tag : server.tags())
        tags.append(tag->name());
    parts.append(tags.join(u' '));
    return parts.join(u' ').toLower();
}

QCollator nameCollator()
{
    // Numeric mode makes "web-2" sort before "web-10", comparing the digit runs as 2 and 10.
    QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    collator.setNumericMode(true);
    return collator;
}

Candidate::Candidate(Server *server, const QCollator &collator)
    : server(server), searchText(PaletteRanking::searchText(*server)), lowerName(server->name().toLower()),
      nameKey(collator.sortKey(server->name()))
{
}

namespace {

// The first `limit` entries under `before`, ties in input order, without sorting everything:
// a query matching ten thousand servers still costs one pass.
template <typename T, typename Before>
QList<T> firstOrdered(const QList<T> &items, qsizetype limit, Before before)
{
    QList<T> best;
    best.reserve(limit + 1);
    for (const T &item : items) {
        // A full list skips an item that does not beat its last entry, so an equal item never
        // displaces an earlier one, and upper_bound places it after its equals. With limit 2 and
        // keys 3, 1, 2 the list goes [3], then [1, 3], then [1, 2, 3] trimmed to [1, 2].
        if (best.size() == limit && !before(item, best.back()))
            continue;
        auto at = std::upper_bound(best.begin(), best.end(), item, before);
        best.insert(at, item);
        if (best.size() > limit)
            best.removeLast();
    }
    return best;
}

} // namespace

QList<Server *> results(const QList<Candidate> &candidates, const QString &query)
{
    const QString trimmed = query.trimmed();
    if (trimmed.isEmpty()) {
        QList<Server *> all;
        all.reserve(candidates.size());
        for (const Candidate &candidate : candidates)
            all.append(candidate.server);
        return firstOrdered(all, recentLimit, [](const Server *a, const Server *b) {
            // A server never connected sorts as the earliest date.
            const auto left = a->lastConnectedAt();
            const auto right = b->lastConnectedAt();
            // Two never-connected servers compare equal both ways, so they keep list order.
            return left && (!right || *left > *right);
        });
    }

    const QString q = trimmed.toLower();
    QList<const Candidate *> matches;
    for (const Candidate &candidate : candidates) {
        if (candidate.searchText.contains(q))
            matches.append(&candidate);
    }
    const auto ranked = firstOrdered(matches, resultLimit, [&q](const Candidate *a, const Candidate *b) {
        const bool aPrefix = a->lowerName.startsWith(q);
        const bool bPrefix = b->lowerName.startsWith(q);
        // For the query "web", "web-10" outranks "db-web" whatever their names' order; among the
        // prefix matches, "web-2" precedes "web-10".
        if (aPrefix != bPrefix)
            return aPrefix;
        return a->nameKey.compare(b->nameKey) < 0;
    });
    QList<Server *> list;
    list.reserve(ranked.size());
    for (const Candidate *candidate : ranked)
        list.append(candidate->server);
    return list;
}

} // namespace PaletteRanking
