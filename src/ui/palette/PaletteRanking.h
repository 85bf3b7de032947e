#pragma once

#include <QCollator>
#include <QList>
#include <QString>

class Server;

// Which servers the command palette lists for a query, in the order it lists them.
namespace PaletteRanking {

inline constexpr qsizetype recentLimit = 5;
inline constexpr qsizetype resultLimit = 8;

// What ranking needs of a server, built once per change of the server, not per keystroke.
struct Candidate {
    Candidate(Server *server, const QCollator &collator);

    Server *server;
    QString searchText; // lower-cased, as the sidebar search builds it
    QString lowerName;
    QCollatorSortKey nameKey;
};

// name, host, domain, user, owner, region, then the tag names, joined with spaces, lower-cased.
QString searchText(const Server &server);
// The zh_CN file-browser order: numbers inside names compare by value.
QCollator nameCollator();

// An empty (or blank) query: the five most recently connected, never-connected last, ties in
// list order. Otherwise the matches, names starting with the query first, then by name.
QList<Server *> results(const QList<Candidate> &candidates, const QString &query);

} // namespace PaletteRanking
