/*
 * Reads ~/.ssh/config through RegularFile with a size limit, decodes it as strict UTF-8 and
 * resolves each plain Host alias with SSHConfigResolver. Aliases whose values fail
 * ServerFieldRules are dropped. Each kept alias gets its ProxyJump resolved recursively into a
 * list of JumpHops, or a JumpIssue when it cannot be followed. apply writes an ImportPlan inside
 * the store's locked save: it matches each planned server against stored ones, creates the rest,
 * links the new servers to their jump servers, and rolls back on failure. routeText and
 * ImportError::description give the texts the user sees.
 */
#include "services/SSHConfigImporter.h"

#include "models/Server.h"
#include "persistence/ModelContext.h"
#include "services/RegularFile.h"
#include "services/SSHConfigResolver.h"
#include "services/ServerFieldRules.h"

#include <QDir>
#include <QSet>
#include <QStringDecoder>

#include <pwd.h>
#include <unistd.h>

namespace SSHConfigImporter {

namespace {

bool isUsableValue(const QString &value, qsizetype maxLength)
{
    // The length is counted in UTF-16 code units, as QString::size counts.
    return value.size() <= maxLength && !ServerFieldRules::hasControlCharacter(value);
}

// A destination whose values no real server has (control characters, absurd lengths).
bool isUsableDestination(const QString &name, const QString &host, const QString &user,
                         const std::optional<QString> &identityFile)
{
    using namespace ServerFieldRules;
    return isUsableValue(name, maxNameLength) && isUsableValue(host, maxHostLength) &&
           isUsableValue(user, maxUsernameLength) &&
           (!identityFile || isUsableValue(*identityFile, maxKeyPathLength));
}

QString hopName(const SSHConfigResolver::Hop &hop)
{
    // A host with ':' (an IPv6 address) is bracketed so that a following port stays separable.
    // Example: user u, host ::1 and port 2222 give u@[::1]:2222.
    QString name = hop.host.contains(u':') ? u'[' + hop.host + u']' : hop.host;
    if (hop.user)
        name.prepend(*hop.user + u'@');
    if (hop.port)
        name += u':' + QString::number(*hop.port);
    return name;
}

using Chain = Expected<QList<JumpHop>, JumpIssue>;

// The hops ssh goes through for a resolved destination. For ProxyJump a,b ssh reaches b through
// a with "-J a", which overrides b's own ProxyJump, and reaches a as the file says, a's own
// ProxyJump included. `visiting` holds the first hops being resolved, to see a loop.
Chain chainFor(const SSHConfigResolver &config, const SSHConfigResolver::Resolution &resolution,
               QStringList &visiting)
{
    // The literal none turns ProxyJump off, as in ssh; a ProxyCommand resolution has no proxyJump
    // and lands here too.
    if (!resolution.proxyJump || *resolution.proxyJump == u"none")
        return QList<JumpHop>{};
    const auto hops = SSHConfigResolver::parseJumpList(*resolution.proxyJump);
    if (!hops)
        return Unexpected{JumpIssue::malformed};
    QList<JumpHop> chain;
    for (qsizetype i = 0; i < hops->size(); ++i) {
        const SSHConfigResolver::Hop &hop = hops->at(i);
        // The hop's own user and port from the ProxyJump text take precedence over what the file
        // gives that name.
        const auto reached = config.resolve(hop.host, hop.user, hop.port);
        const QString name = hopName(hop);
        if (!reached || !isUsableDestination(name, reached->host, reached->user, reached->identityFile))
            return Unexpected{JumpIssue::malformed};
        // Only the first hop's own ProxyJump is followed; later hops are reached through the
        // earlier ones. Example: ProxyJump a,b where a has ProxyJump c gives the chain c, a, b.
        if (i == 0) {
            // visiting holds the top alias and every first hop above this one, so a name seen
            // again means a loop.
            if (visiting.contains(name))
                return Unexpected{JumpIssue::cycle};
            // Bounds the recursion depth; the size check after the loop still catches long chains
            // built from long lists.
            if (visiting.size() > Server::maxJumpHops)
                return Unexpected{JumpIssue::tooLong};
            visiting.append(name);
            const Chain upstream = chainFor(config, *reached, visiting);
            // Restores visiting for the caller, so a name is only a cycle while it is being
            // resolved above this point.
            visiting.removeLast();
            if (!upstream)
                return upstream;
            chain = *upstream;
        }
        chain.append(
            {name, hop.isPlainName(), reached->host, reached->user, reached->port, reached->identityFile});
    }
    // This check runs at every level, so a nested chain that is too long fails upward as tooLong.
    if (chain.size() > Server::maxJumpHops)
        return Unexpected{JumpIssue::tooLong};
    return chain;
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
    // noValidHosts falls through to here, together with any value outside the enum.
    return QStringLiteral("SSH 配置文件里没有可导入的 Host 条目（含通配符的条目会被跳过）。");
}

QString routeText(const PlannedServer &server)
{
    switch (server.host.jumpIssue) {
    case JumpIssue::cycle:
        return QStringLiteral("ProxyJump 成环，将直连");
    case JumpIssue::tooLong:
        return QStringLiteral("ProxyJump 超过 %1 跳，将直连").arg(Server::maxJumpHops);
    case JumpIssue::malformed:
        return QStringLiteral("ProxyJump 无法识别，将直连");
    case JumpIssue::none:
        break;
    }
    // A jump issue wins over the plan's jump, because such a host is imported to connect directly.
    return server.jump.isNone() ? QString() : QStringLiteral("经由 ") + server.jump.name;
}

QString addressKey(const QString &host, qint64 port, const QString &user)
{
    // The '|' separator keeps the fields apart; all three are compared exactly, case included.
    return host + u'|' + QString::number(port) + u'|' + user;
}

QString currentUserName()
{
    const passwd *entry = getpwuid(getuid());
    // This is empty when the uid has no passwd entry, and the resolver then uses the empty name as
    // the default user.
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString();
}

QList<ParsedHost> parse(const QString &text)
{
    const SSHConfigResolver config(text, currentUserName());
    QList<ParsedHost> hosts;
    for (const QString &alias : config.aliases()) {
        const auto resolved = config.resolve(alias);
        // An alias whose HostName has a bad % sequence, or whose values are unusable, is skipped
        // and leaves no entry at all.
        if (!resolved || !isUsableDestination(alias, resolved->host, resolved->user, resolved->identityFile))
            continue;
        ParsedHost host{alias, resolved->host, resolved->user, resolved->port, resolved->identityFile};
        // visiting starts with the alias itself, so a ProxyJump that leads back to it is a cycle.
        QStringList visiting{alias};
        // A chain that cannot be followed keeps the host, with no hops and the reason recorded.
        if (const Chain chain = chainFor(config, *resolved, visiting))
            host.jumps = *chain;
        else
            host.jumpIssue = chain.error();
        hosts.append(host);
    }
    return hosts;
}

Expected<QList<ParsedHost>, ImportError> parseFile(const QString &path)
{
    auto file = RegularFile::open(path, maxConfigBytes);
    // Only a missing file becomes fileNotFound; folders, devices, oversized files and other
    // failures are readFailed with RegularFile's message.
    if (!file && file.error().kind == RegularFile::Error::Kind::notFound)
        return Unexpected{ImportError::fileNotFound()};
    if (!file)
        return Unexpected{ImportError::readFailed(file.error().message)};
    const auto bytes = file->readAll();
    if (!bytes)
        return Unexpected{ImportError::readFailed(bytes.error().message)};
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(*bytes);
    // Invalid UTF-8 fails the whole import rather than letting replacement characters into server
    // names.
    if (decoder.hasError())
        return Unexpected{ImportError::readFailed(QStringLiteral("文件内容不是有效的 UTF-8 文本"))};
    return parse(text);
}

Expected<QList<ParsedHost>, ImportError> loadDefaultConfig()
{
    auto hosts = parseFile(QDir::homePath() + QStringLiteral("/.ssh/config"));
    // An empty list from a readable file becomes an error here, not in parseFile.
    if (hosts && hosts->isEmpty())
        return Unexpected{ImportError::noValidHosts()};
    return hosts;
}

Expected<qint64, StoreError> apply(const ImportPlan &plan, ModelContext &context)
{
    qint64 created = 0;
    // The plan described the store when it was made; under the store's write lock, with what other
    // processes saved until then (a second import of the same file), a server already there is
    // not added again and stands in for the planned one.
    auto saved = context.saveLocked([&]() -> Expected<void, StoreError> {
        // The count starts from zero on each run of the lambda, so the result reflects only its
        // last run.
        created = 0;
        auto servers = context.fetch<Server>();
        if (!servers)
            return Unexpected{servers.error()};
        QHash<QString, Server *> byAddress;
        QHash<QString, Server *> byNameAndAddress;
        QHash<QUuid, Server *> byID;
        for (Server *server : std::as_const(*servers)) {
            const QString key = addressKey(server->host(), server->port(), server->username());
            // When the store holds duplicates, the first one fetched is the one used for matching;
            // byID keeps every server.
            if (!byAddress.contains(key))
                byAddress.insert(key, server);
            const QString nameAndAddress = server->name() + u'|' + key;
            if (!byNameAndAddress.contains(nameAndAddress))
                byNameAndAddress.insert(nameAndAddress, server);
            byID.insert(server->id(), server);
        }
        QList<Server *> standsFor;
        QSet<Server *> added;
        for (const PlannedServer &planned : plan.newServers) {
            const ParsedHost &host = planned.host;
            const QString key = addressKey(host.host, host.port, host.user);
            // A server made for a hop must match name and address, so a stored server at the same
            // address under another name does not stand for it; an entry's server matches by
            // address alone.
            Server *present =
                planned.isHop ? byNameAndAddress.value(host.alias + u'|' + key) : byAddress.value(key);
            if (present) {
                // standsFor gets exactly one server per planned server, in plan order, so the
                // indices in jump.planned also index it.
                standsFor.append(present);
                continue;
            }
            auto *server = new Server;
            server->setName(host.alias);
            server->setHost(host.host);
            server->setPort(host.port);
            server->setUsername(host.user);
            server->setEnvironment(ServerEnvironment::development);
            server->setAuthModeRaw(rawValue(AuthMode::keyAgent));
            server->setPrivateKeyPath(host.identityFile);
            context.insert(server);
            standsFor.append(server);
            added.insert(server);
            ++created;
        }
        // Links only from the servers made here: a stored server keeps its own chain.
        for (qsizetype i = 0; i < plan.newServers.size(); ++i) {
            Server *server = standsFor.at(i);
            const PlannedJump &jump = plan.newServers.at(i).jump;
            // Only servers created here get links; a stored server that stands in for one keeps
            // its own chain.
            if (!added.contains(server) || jump.isNone())
                continue;
            // A planned index names another planned server, and otherwise the stored id is used. A
            // stored id missing from this fetch gives null, and then no link is made.
            Server *through = jump.planned >= 0 ? standsFor.value(jump.planned) : byID.value(jump.stored);
            // When canJumpThrough refuses, setJumpServer is not called and the new server is left
            // connecting directly.
            if (through && server->canJumpThrough(through))
                server->setJumpServer(through);
        }
        return {};
    });
    // Without a rollback the unsaved servers would stay pending and reach the file with the next
    // unrelated save, after the user was told the import failed.
    if (!saved) {
        (void)context.rollback();
        return Unexpected{saved.error()};
    }
    // Counts only inserted servers, not the stored ones that stood in for planned ones.
    return created;
}

} // namespace SSHConfigImporter
