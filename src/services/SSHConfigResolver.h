#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Reads an OpenSSH client configuration the way ssh does for the few keywords needed to reach a
// machine: every Host block whose patterns match the name given on the command line applies, in
// file order, and the first value obtained for a keyword is the one that counts (so "Host *"
// defaults at the end fill in what the specific blocks leave out, and lines before the first Host
// apply to every name). Match blocks are not evaluated: their lines apply to no name. Include is
// not followed.
class SSHConfigResolver {
public:
    // Where a connection goes and how ssh gets there, as `ssh -G` would print it.
    struct Resolution {
        QString host; // HostName with %h and %% expanded, else the name; lower case, as ssh uses it
        QString user;
        qint64 port = 22;
        std::optional<QString> identityFile; // the first one, exactly as written
        // The ProxyJump value when it is the first of ProxyJump and ProxyCommand given ("none"
        // included); ssh ignores whichever of the two comes second.
        std::optional<QString> proxyJump;
        bool usesProxyCommand = false; // a ProxyCommand other than "none" came first
    };

    // One hop of a ProxyJump list: [user@]host[:port], host in brackets when it holds ":",
    // or ssh://[user@]host[:port].
    struct Hop {
        QString host;
        std::optional<QString> user;
        std::optional<qint64> port;
        bool isPlainName() const { return !user && !port; }
    };

    // userName: whom ssh logs in as when nothing names a user.
    SSHConfigResolver(const QString &text, QString userName);

    // The names the file's Host lines spell out without wildcards or negation, in file order,
    // each once.
    QStringList aliases() const { return m_aliases; }

    // What ssh makes of `ssh [-l user] [-p port] name` with this file (the command line's user
    // and port win over the file's). Nothing when ssh would refuse it (a HostName with a %
    // sequence other than %h and %%).
    std::optional<Resolution> resolve(const QString &name, const std::optional<QString> &user = {},
                                      const std::optional<qint64> &port = {}) const;

    // The hops of a ProxyJump value, first hop first; nothing when one of them is malformed.
    static std::optional<QList<Hop>> parseJumpList(const QString &value);

    // The words of a line as OpenSSH splits them (see the .cpp); nothing for an unclosed quote.
    static std::optional<QStringList> words(QStringView line);
    // A decimal port with an optional leading "+", within 1 to 65535.
    static std::optional<qint64> portValue(QStringView text);

private:
    enum class Keyword { hostName, user, port, identityFile, proxyJump, proxyCommand };
    struct Setting {
        Keyword keyword;
        QString value;
    };
    struct Block {
        QStringList patterns; // empty: the lines before the first Host, which apply to every name
        bool isMatch = false; // a Match block, applied to nothing
        QList<Setting> settings;
        bool matches(const QString &name) const;
    };

    QList<Block> m_blocks;
    // Blocks whose patterns are all plain names, by name; the others are tried one by one.
    QHash<QString, QList<qsizetype>> m_plainBlocks;
    QList<qsizetype> m_otherBlocks;
    QStringList m_aliases;
    QString m_userName;
};
