/*
 * Parses OpenSSH client configuration text into blocks of Host patterns with their settings, then
 * works out the host, user, port, identity file and proxy a name resolves to. The constructor
 * splits each line into words and starts a block at each Host or Match line; an implicit first
 * block holds the lines before them. It indexes blocks whose patterns are all plain names by name,
 * and lists the others to be glob-matched. resolve gathers the blocks that apply, sorts them into
 * file order and keeps the first value of each setting. Helpers parse ProxyJump lists and port
 * numbers.
 */
#include "services/SSHConfigResolver.h"

#include <algorithm>

namespace {

QStringView trimmedHorizontally(QStringView line)
{
    // Only spaces and tabs are trimmed; any other whitespace stays part of the line.
    const auto isBlank = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype begin = 0;
    qsizetype end = line.size();
    while (begin < end && isBlank(line[begin]))
        ++begin;
    while (end > begin && isBlank(line[end - 1]))
        --end;
    return line.sliced(begin, end - begin);
}

bool isPattern(const QString &word)
{
    // A leading ! marks a negation, which can never be a literal alias either.
    return word.startsWith(u'!') || word.contains(u'*') || word.contains(u'?');
}

// ssh's match_pattern: "*" any run of characters, "?" any one character, the rest exactly.
bool globMatches(QStringView pattern, QStringView name)
{
    // Matches greedily and backtracks to the last star. Example: for pattern a*c on abc, a matches
    // and the star is recorded; c fails on b, so the star takes b, and then c matches c.
    qsizetype p = 0;
    qsizetype n = 0;
    qsizetype starAt = -1;
    qsizetype starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            starAt = p++;
            starName = n;
        } else if (starAt >= 0) {
            p = starAt + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // Trailing stars match an empty rest; any other pattern left over means no match.
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

// HostName may name the host given on the command line as %h and a literal % as %%; ssh refuses
// any other % sequence for it.
std::optional<QString> expandedHostName(const QString &hostName, const QString &name)
{
    QString expanded;
    for (qsizetype i = 0; i < hostName.size(); ++i) {
        if (hostName[i] != u'%') {
            expanded += hostName[i];
            continue;
        }
        // A lone % at the end is refused, just like an unknown token.
        if (i + 1 == hostName.size())
            return std::nullopt;
        const QChar token = hostName[++i];
        // Example: HostName %h.lan for the name web gives web.lan, and %% gives a single %.
        if (token == u'h')
            expanded += name;
        else if (token == u'%')
            expanded += u'%';
        else
            return std::nullopt;
    }
    return expanded;
}

// ssh connects to the host name in lower case (ASCII only, as C's tolower in the C locale).
QString asciiLowered(QString text)
{
    for (QChar &c : text) {
        // Non-ASCII letters are left as they are.
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return text;
}

std::optional<SSHConfigResolver::Hop> parsedHop(QStringView text)
{
    if (text.startsWith(u"ssh://")) {
        text = text.sliced(6);
        if (text.contains(u'/'))
            return std::nullopt;
    }
    SSHConfigResolver::Hop hop;
    // The last @ splits off the user, so a user name may itself contain @; an empty user is
    // refused.
    if (const qsizetype at = text.lastIndexOf(u'@'); at >= 0) {
        if (at == 0)
            return std::nullopt;
        hop.user = text.first(at).toString();
        text = text.sliced(at + 1);
    }
    QStringView portText;
    bool hasPort = false;
    // A bracketed host, such as an IPv6 address, may contain colons, and only ':' and a port may
    // follow the closing bracket.
    if (text.startsWith(u'[')) {
        const qsizetype close = text.indexOf(u']');
        if (close < 0)
            return std::nullopt;
        hop.host = text.sliced(1, close - 1).toString();
        const QStringView rest = text.sliced(close + 1);
        if (!rest.isEmpty() && !rest.startsWith(u':'))
            return std::nullopt;
        hasPort = !rest.isEmpty();
        portText = hasPort ? rest.sliced(1) : QStringView();
    } else if (const qsizetype colon = text.indexOf(u':'); colon >= 0) {
        hop.host = text.first(colon).toString();
        portText = text.sliced(colon + 1);
        hasPort = true;
    } else {
        hop.host = text.toString();
    }
    if (hop.host.isEmpty())
        return std::nullopt;
    if (hasPort) {
        hop.port = SSHConfigResolver::portValue(portText);
        if (!hop.port)
            return std::nullopt;
    }
    return hop;
}

} // namespace

std::optional<qint64> SSHConfigResolver::portValue(QStringView text)
{
    // One leading + is accepted, and any other non-digit is refused.
    if (text.startsWith(u'+'))
        text = text.sliced(1);
    if (text.isEmpty())
        return std::nullopt;
    qint64 port = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        port = port * 10 + (c.unicode() - u'0');
        // The check runs after each digit, so a long run of digits cannot overflow qint64.
        if (port > 65535)
            return std::nullopt;
    }
    // Zero is not a port, though "0" passes the digit loop.
    if (port < 1)
        return std::nullopt;
    return port;
}

// As OpenSSH splits a line: spaces, tabs and "=" separate words, a part in double quotes keeps
// its spaces and "=" and loses its quotes, and a word that begins with "#" ends the line (a "#"
// inside a word is part of it). Nothing when a quote is left open, which OpenSSH refuses too.
std::optional<QStringList> SSHConfigResolver::words(QStringView line)
{
    QStringList words;
    QString word;
    bool quoted = false;
    bool inWord = false;
    for (const QChar c : line) {
        if (quoted) {
            if (c == u'"')
                quoted = false;
            else
                word += c;
        } else if (c == u'"') {
            // A quote can open in the middle of a word and joins with what precedes it: x"y z" is
            // the single word xy z.
            quoted = true;
            inWord = true;
        } else if (c == u' ' || c == u'\t' || c == u'=') {
            // An empty pair of quotes names nothing: it is no word.
            if (!word.isEmpty())
                words.append(std::exchange(word, QString()));
            inWord = false;
        } else if (c == u'#' && !inWord) {
            break;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quoted)
        return std::nullopt;
    if (!word.isEmpty())
        words.append(word);
    return words;
}

std::optional<QList<SSHConfigResolver::Hop>> SSHConfigResolver::parseJumpList(const QString &value)
{
    QList<Hop> hops;
    // Splits on every comma, so an empty item, as after a trailing comma, has an empty host and
    // fails the whole list.
    for (QStringView item : QStringView(value).split(u',')) {
        const auto hop = parsedHop(item);
        if (!hop)
            return std::nullopt;
        hops.append(*hop);
    }
    return hops;
}

bool SSHConfigResolver::Block::matches(const QString &name) const
{
    // Match blocks are never applied, so their settings have no effect on any name.
    if (isMatch)
        return false;
    // Only the implicit first block has no patterns, since a Host line needs at least one word
    // after the keyword, so it applies to every name.
    if (patterns.isEmpty())
        return true;
    bool matched = false;
    for (const QString &pattern : patterns) {
        const bool negated = pattern.startsWith(u'!');
        if (globMatches(negated ? QStringView(pattern).sliced(1) : QStringView(pattern), name)) {
            // A negated pattern that matches rules the block out, wherever it stands on the line.
            if (negated)
                return false;
            matched = true;
        }
    }
    return matched;
}

SSHConfigResolver::SSHConfigResolver(const QString &text, QString userName) : m_userName(std::move(userName))
{
    // The implicit block collects the settings that come before the first Host or Match line.
    m_blocks.append(Block{});
    for (QStringView line : QStringView(text).split(u'\n')) {
        // A file written on Windows ends its lines with CR LF; the CR is part of the line ending,
        // not of the last value.
        if (line.endsWith(u'\r'))
            line.chop(1);
        line = trimmedHorizontally(line);
        // A line whose first character is # is a comment; words() also stops at a later word that
        // starts with #.
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const std::optional<QStringList> lineWords = words(line);
        // A keyword without a value, or a line with an unclosed quote, is dropped; words after the
        // first value are ignored except on Host lines.
        if (!lineWords || lineWords->size() < 2)
            continue;
        // Keywords are case-insensitive; values keep their case.
        const QString keyword = lineWords->at(0).toLower();
        const QString &value = lineWords->at(1);
        if (keyword == u"host") {
            m_blocks.append(Block{lineWords->mid(1), false, {}});
            for (const QString &pattern : m_blocks.last().patterns) {
                // Aliases are the plain names on Host lines, in first-seen order; duplicates,
                // wildcards and negations are left out.
                if (!isPattern(pattern) && !m_aliases.contains(pattern))
                    m_aliases.append(pattern);
            }
        } else if (keyword == u"match") {
            // Settings after a Match go to its block, which never applies, until the next Host
            // line starts a new block.
            m_blocks.append(Block{{}, true, {}});
        } else if (keyword == u"hostname") {
            m_blocks.last().settings.append({Keyword::hostName, value});
        } else if (keyword == u"user") {
            m_blocks.last().settings.append({Keyword::user, value});
        } else if (keyword == u"port") {
            // An invalid port is passed over, so a later valid one may still count.
            if (portValue(value))
                m_blocks.last().settings.append({Keyword::port, value});
        } else if (keyword == u"identityfile") {
            m_blocks.last().settings.append({Keyword::identityFile, value});
        } else if (keyword == u"proxyjump") {
            m_blocks.last().settings.append({Keyword::proxyJump, value});
        } else if (keyword == u"proxycommand") {
            m_blocks.last().settings.append({Keyword::proxyCommand, value});
        }
    }
    for (qsizetype i = 0; i < m_blocks.size(); ++i) {
        const Block &block = m_blocks.at(i);
        // Blocks without settings cannot change a resolution, so they go into neither index.
        if (block.isMatch || block.settings.isEmpty())
            continue;
        const bool plain = !block.patterns.isEmpty() &&
                           std::none_of(block.patterns.cbegin(), block.patterns.cend(), isPattern);
        if (!plain) {
            m_otherBlocks.append(i);
            continue;
        }
        for (const QString &pattern : block.patterns) {
            // A Host line that names the same alias twice adds its block only once to that alias's
            // list.
            QList<qsizetype> &indices = m_plainBlocks[pattern];
            if (indices.isEmpty() || indices.last() != i)
                indices.append(i);
        }
    }
}

std::optional<SSHConfigResolver::Resolution>
SSHConfigResolver::resolve(const QString &name, const std::optional<QString> &user,
                           const std::optional<qint64> &port) const
{
    // Plain blocks come from an exact, case-sensitive lookup, while the others are glob-tested on
    // each call; the sort then restores file order so that the first value wins.
    QList<qsizetype> active = m_plainBlocks.value(name);
    for (qsizetype index : m_otherBlocks) {
        if (m_blocks.at(index).matches(name))
            active.append(index);
    }
    std::sort(active.begin(), active.end());

    std::optional<QString> hostName;
    std::optional<QString> configUser;
    std::optional<qint64> configPort;
    std::optional<QString> identityFile;
    std::optional<Setting> proxy;
    // The first value seen for a setting wins, as in ssh; later blocks only fill in what is still
    // unset.
    const auto setOnce = [](auto &field, const auto &value) {
        if (!field)
            field = value;
    };
    for (qsizetype index : std::as_const(active)) {
        for (const Setting &setting : m_blocks.at(index).settings) {
            switch (setting.keyword) {
            case Keyword::hostName:
                setOnce(hostName, setting.value);
                break;
            case Keyword::user:
                setOnce(configUser, setting.value);
                break;
            case Keyword::port:
                // Only valid ports were stored by the constructor, so portValue always has a value
                // here.
                setOnce(configPort, *portValue(setting.value));
                break;
            case Keyword::identityFile:
                setOnce(identityFile, setting.value);
                break;
            case Keyword::proxyJump:
            case Keyword::proxyCommand:
                // ProxyJump and ProxyCommand share one slot: whichever comes first decides, and
                // the other is ignored.
                setOnce(proxy, setting);
                break;
            }
        }
    }

    Resolution resolution;
    if (hostName) {
        const auto expanded = expandedHostName(*hostName, name);
        // An unknown % token in HostName makes the whole name unresolvable, not just the host.
        if (!expanded)
            return std::nullopt;
        resolution.host = asciiLowered(*expanded);
    } else {
        resolution.host = asciiLowered(name);
    }
    // The caller's user comes first, then the file's, then the login name; the port likewise falls
    // back from the caller's to the file's to 22.
    resolution.user = user.value_or(configUser.value_or(m_userName));
    resolution.port = port.value_or(configPort.value_or(22));
    resolution.identityFile = identityFile;
    if (proxy && proxy->keyword == Keyword::proxyJump)
        resolution.proxyJump = proxy->value;
    // ProxyCommand none counts as no proxy command; a ProxyJump of none is left to the caller to
    // recognise.
    resolution.usesProxyCommand = proxy && proxy->keyword == Keyword::proxyCommand && proxy->value != u"none";
    return resolution;
}
