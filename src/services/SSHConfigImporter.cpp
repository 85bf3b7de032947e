#include "SSHConfigImporter.h"

#include "ModelContext.h"
#include "RegularFile.h"
#include "Server.h"
#include "ServerFieldRules.h"

#include <QDir>
#include <QSet>
#include <QStringDecoder>

#include <pwd.h>
#include <unistd.h>

namespace SSHConfigImporter {

namespace {

QStringView trimmedHorizontally(QStringView line)
{
    const auto isBlank = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype begin = 0;
    qsizetype end = line.size();
    while (begin < end && isBlank(line[begin]))
        ++begin;
    while (end > begin && isBlank(line[end - 1]))
        --end;
    return line.sliced(begin, end - begin);
}

// A decimal port with an optional leading "+", within 1 to 65535.
std::optional<qint64> portValue(QStringView text)
{
    if (text.startsWith(u'+'))
        text = text.sliced(1);
    if (text.isEmpty())
        return std::nullopt;
    qint64 port = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        port = port * 10 + (c.unicode() - u'0');
        if (port > 65535)
            return std::nullopt;
    }
    if (port < 1)
        return std::nullopt;
    return port;
}

// The words of a line as OpenSSH splits them: spaces, tabs and "=" separate words, and a part in
// double quotes keeps its spaces and "=" and loses its quotes. Nothing when a quote is left open,
// which OpenSSH refuses too.
std::optional<QStringList> words(QStringView line)
{
    QStringList words;
    QString word;
    bool quoted = false;
    for (const QChar c : line) {
        if (quoted) {
            if (c == u'"')
                quoted = false;
            else
                word += c;
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u' ' || c == u'\t' || c == u'=') {
            // An empty pair of quotes names nothing: it is no word.
            if (!word.isEmpty())
                words.append(std::exchange(word, QString()));
        } else {
            word += c;
        }
    }
    if (quoted)
        return std::nullopt;
    if (!word.isEmpty())
        words.append(word);
    return words;
}

bool isUsableValue(const QString &value, qsizetype maxLength)
{
    return value.size() <= maxLength && !ServerFieldRules::hasControlCharacter(value);
}

// An entry whose values no real server has (control characters, absurd lengths) is left out.
bool isUsable(const ParsedHost &host)
{
    using namespace ServerFieldRules;
    return isUsableValue(host.alias, maxNameLength) && isUsableValue(host.host, maxHostLength) &&
           isUsableValue(host.user, maxUsernameLength) &&
           (!host.identityFile || isUsableValue(*host.identityFile, maxKeyPathLength));
}

// The entry being read. As in ssh, the first value given for a keyword is the one that counts;
// a later line with the same keyword changes nothing.
struct Entry {
    QString alias;
    std::optional<QString> hostName;
    std::optional<QString> user;
    std::optional<qint64> port;
    std::optional<QString> identityFile;

    // With the defaults ssh itself uses for what the entry leaves out.
    ParsedHost parsed(const QString &userName) const
    {
        return {alias, hostName.value_or(alias), user.value_or(userName), port.value_or(22), identityFile};
    }
};

template <typename T> void setOnce(std::optional<T> &field, const T &value)
{
    if (!field)
        field = value;
}

// Ends the current entry, keeping it when it is usable.
void finishEntry(std::optional<Entry> &current, const QString &userName, QList<ParsedHost> &hosts)
{
    if (current) {
        const ParsedHost host = current->parsed(userName);
        if (isUsable(host))
            hosts.append(host);
    }
    current.reset();
}

QString serverKey(const QString &host, qint64 port, const QString &user)
{
    return host + u'|' + QString::number(port) + u'|' + user;
}

} // namespace

QString ImportError::description() const
{
    switch (m_kind) {
    case Kind::readFailed:
        return QStringLiteral("无法读取 SSH 配置文件：") + m_reason;
    case Kind::fileNotFound:
        return QStringLiteral("没有找到 ~/.ssh/config 文件。可以先创建一个，再回到这里导入。");
    case Kind::noValidHosts:
        break;
    }
    return QStringLiteral("SSH 配置文件里没有可导入的 Host 条目（含通配符的条目会被跳过）。");
}

QString currentUserName()
{
    const passwd *entry = getpwuid(getuid());
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString();
}

QList<ParsedHost> parse(const QString &text)
{
    const QString userName = currentUserName();
    QList<ParsedHost> hosts;
    std::optional<Entry> current;
    for (QStringView line : QStringView(text).split(u'\n')) {
        // A file written on Windows ends its lines with CR LF; the CR is part of the line ending,
        // not of the last value.
        if (line.endsWith(u'\r'))
            line.chop(1);
        line = trimmedHorizontally(line);
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const std::optional<QStringList> lineWords = words(line);
        if (!lineWords || lineWords->size() < 2)
            continue;
        const QString keyword = lineWords->at(0).toLower();
        const QString &value = lineWords->at(1);
        if (keyword == u"host") {
            finishEntry(current, userName, hosts);
            // A pattern matches many machines and names none of them.
            if (!value.contains(u'*') && !value.contains(u'?'))
                current = Entry{value, {}, {}, {}, {}};
        } else if (keyword == u"match") {
            // The lines of a Match block apply to the connections its criteria select, not to
            // the Host entry above it: they belong to no entry, up to the next Host line.
            finishEntry(current, userName, hosts);
        } else if (!current) {
            continue;
        } else if (keyword == u"hostname") {
            setOnce(current->hostName, value);
        } else if (keyword == u"user") {
            setOnce(current->user, value);
        } else if (keyword == u"port") {
            if (const auto port = portValue(value))
                setOnce(current->port, *port);
        } else if (keyword == u"identityfile") {
            setOnce(current->identityFile, value);
        }
    }
    finishEntry(current, userName, hosts);
    return hosts;
}

Expected<QList<ParsedHost>, ImportError> parseFile(const QString &path)
{
    auto file = RegularFile::open(path, maxConfigBytes);
    if (!file && file.error().kind == RegularFile::Error::Kind::notFound)
        return Unexpected{ImportError::fileNotFound()};
    if (!file)
        return Unexpected{ImportError::readFailed(file.error().message)};
    const auto bytes = file->readAll();
    if (!bytes)
        return Unexpected{ImportError::readFailed(bytes.error().message)};
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(*bytes);
    if (decoder.hasError())
        return Unexpected{ImportError::readFailed(QStringLiteral("文件内容不是有效的 UTF-8 文本"))};
    return parse(text);
}

Expected<QList<ParsedHost>, ImportError> loadDefaultConfig()
{
    auto hosts = parseFile(QDir::homePath() + QStringLiteral("/.ssh/config"));
    if (hosts && hosts->isEmpty())
        return Unexpected{ImportError::noValidHosts()};
    return hosts;
}

ImportPlan makePlan(const QList<ParsedHost> &hosts, const QList<Server *> &existingServers)
{
    QSet<QString> stored;
    for (const Server *server : existingServers)
        stored.insert(serverKey(server->host(), server->port(), server->username()));

    ImportPlan plan;
    QSet<QString> seen;
    for (const ParsedHost &host : hosts) {
        const QString key = serverKey(host.host, host.port, host.user);
        if (stored.contains(key) || seen.contains(key)) {
            ++plan.skipped;
        } else {
            seen.insert(key);
            plan.newHosts.append(host);
        }
    }
    return plan;
}

Expected<qint64, StoreError> apply(const QList<ParsedHost> &hosts, ModelContext &context)
{
    qint64 created = 0;
    // The plan described the store when it was made; under the store's write lock, with what other
    // processes saved until then (a second import of the same file), a host already there is not
    // added again.
    auto saved = context.saveLocked([&]() -> Expected<void, StoreError> {
        auto servers = context.fetch<Server>();
        if (!servers)
            return Unexpected{servers.error()};
        QSet<QString> stored;
        for (const Server *server : std::as_const(*servers))
            stored.insert(serverKey(server->host(), server->port(), server->username()));
        for (const ParsedHost &host : hosts) {
            if (stored.contains(serverKey(host.host, host.port, host.user)))
                continue;
            auto *server = new Server;
            server->setName(host.alias);
            server->setHost(host.host);
            server->setPort(host.port);
            server->setUsername(host.user);
            server->setEnvironment(ServerEnvironment::development);
            server->setAuthModeRaw(rawValue(AuthMode::keyAgent));
            server->setPrivateKeyPath(host.identityFile);
            context.insert(server);
            ++created;
        }
        return {};
    });
    // Without a rollback the unsaved servers would stay pending and reach the file with the next
    // unrelated save, after the user was told the import failed.
    if (!saved) {
        (void)context.rollback();
        return Unexpected{saved.error()};
    }
    return created;
}

} // namespace SSHConfigImporter
