/*
 * Checks a form snapshot and writes it as a new or updated server. save() runs the checks again:
 * port, host and user, control characters and the jump host. Unless forced, it then stops with the
 * soft problems from warnings(). Next it stores any password in the keyring before touching a
 * record, resolves the group and tags, sets every field of the server and saves the context. A
 * failed context save rolls the context back and removes a password that was written for a new
 * server.
 */
#include "ui/editor/ServerSave.h"

#include "models/Clock.h"
#include "models/Server.h"
#include "models/ServerGroup.h"
#include "models/Tag.h"
#include "persistence/ModelContext.h"
#include "services/Keyring.h"
#include "ui/editor/EditorRules.h"

#include <QDir>
#include <QFileInfo>

namespace ServerSave {

namespace {

// Only a bare "~" or a leading "~/" is expanded, so "~/.ssh/id" becomes the home path plus
// "/.ssh/id"; "~user/key" stays as typed.
QString expandTilde(const QString &path)
{
    if (path == u'~')
        return QDir::homePath();
    if (path.startsWith(QStringLiteral("~/")))
        return QDir::homePath() + path.mid(1);
    return path;
}

// The inline-created group is matched first because it may be inserted but not yet returned by a
// fetch; otherwise a one-row fetch by id, giving null for a null id or no match.
ServerGroup *resolveGroup(const Request &request)
{
    const QUuid id = request.form.groupID;
    if (id.isNull())
        return nullptr;
    if (request.createdGroup && request.createdGroup->id() == id)
        return request.createdGroup;
    auto groups = request.context->fetch<ServerGroup>({Predicate::equals("id", id), {}, 1});
    return groups && !groups->isEmpty() ? groups->first() : nullptr;
}

// Tags are shared by name: an existing one is reused, a new name makes one record.
QList<Tag *> resolveTags(const QStringList &names, ModelContext *context)
{
    QList<Tag *> tags;
    // Each normalized name costs a one-row fetch; a new Tag is inserted into the context at once,
    // so it goes out with the same context save as the server and is undone by its rollback.
    for (const QString &name : EditorRules::normalizedTags(names)) {
        auto found = context->fetch<Tag>({Predicate::equals("name", name), {}, 1});
        if (found && !found->isEmpty()) {
            tags.append(found->first());
            continue;
        }
        auto *tag = new Tag(QUuid::createUuid(), name);
        context->insert(tag);
        tags.append(tag);
    }
    return tags;
}

Outcome failure(const QString &message)
{
    // A failed outcome carries only the message: no server and an empty final name.
    return {Outcome::Kind::failed, message, nullptr, {}};
}

// The jump host chosen, checked again now: it may have been deleted, or made to go through the
// edited server, since the picker listed it.
std::optional<QString> jumpServerProblem(const Request &request, const Server *jump)
{
    // Choosing no jump host is never a problem; a chosen id that no longer resolves gives the "no
    // longer exists" message.
    if (request.form.jumpServerID.isNull())
        return std::nullopt;
    if (!jump)
        return QStringLiteral("所选跳板机已不存在，请重新选择。");
    // The message names the jump host and quotes Server::maxJumpHops.
    if (!Server::canJumpThrough(request.server, jump))
        return QStringLiteral("不能经由「") + jump->name() +
               QStringLiteral("」连接：跳板机不能绕回这台服务器，且最多 ") +
               QString::number(Server::maxJumpHops) + QStringLiteral(" 跳。");
    return std::nullopt;
}

} // namespace

Server *serverWithID(const QUuid &id, ModelContext *context)
{
    // A null id returns before any fetch is made.
    if (id.isNull())
        return nullptr;
    auto servers = context->fetch<Server>({Predicate::equals("id", id), {}, 1});
    return servers && !servers->isEmpty() ? servers->first() : nullptr;
}

QStringList warnings(const QString &finalName, const QString &keyPath, const Server *editing,
                     ModelContext *context)
{
    QStringList result;
    // The file is tested after tilde expansion, but the warning shows the path as typed.
    if (!keyPath.isEmpty() && !QFileInfo::exists(expandTilde(keyPath)))
        result.append(QStringLiteral("私钥文件不存在：") + keyPath);
    // All servers of that name are fetched, oldest first; the edited server itself is skipped, and
    // the first other one adds the single duplicate warning before the loop stops, so the list
    // holds at most two entries.
    auto servers =
        context->fetch<Server>({Predicate::equals("name", finalName), SortKey{"createdAt", true}, {}});
    if (servers) {
        for (const Server *other : std::as_const(*servers)) {
            if (editing && other->id() == editing->id())
                continue;
            result.append(QStringLiteral("已存在同名服务器「") + finalName +
                          QStringLiteral("」，仍可继续保存。"));
            break;
        }
    }
    return result;
}

Outcome save(const Request &request)
{
    const FormSnapshot &form = request.form;
    const QString host = form.host.trimmed();
    const QString username = form.username.trimmed();
    // The port is dereferenced later without a check of its own; isValidPort on the same text,
    // tested next, is what guards it.
    const auto port = EditorRules::parsePort(form.port);
    if (!EditorRules::isValidPort(form.port))
        return failure(QStringLiteral("端口需要在 1–65535 之间"));
    if (host.isEmpty() || username.isEmpty())
        return failure(QStringLiteral("主机地址与登录用户不能为空"));
    // hostMessage is given the untrimmed host, while the record takes the trimmed one.
    if (auto message = EditorRules::hostMessage(form.host))
        return failure(*message);
    if (auto message = EditorRules::controlCharacterMessage(form))
        return failure(*message);
    // An id that does not resolve gives null here, which jumpServerProblem turns into a failure
    // when an id was chosen.
    Server *jump = serverWithID(form.jumpServerID, request.context);
    if (auto message = jumpServerProblem(request, jump))
        return failure(*message);

    const QString trimmedName = form.name.trimmed();
    const QString finalName = trimmedName.isEmpty() ? host : trimmedName;
    const bool passwordMode = form.authModeRaw == rawValue(AuthMode::password);
    const QString trimmedKeyPath = form.privateKeyPath.trimmed();
    // The key path is kept only in key mode and when not blank; otherwise nullopt clears any path
    // the record had.
    const std::optional<QString> keyPath =
        passwordMode || trimmedKeyPath.isEmpty() ? std::nullopt : std::optional<QString>(trimmedKeyPath);

    // Without force, any warning returns before the keyring or the context is touched; finalName
    // is passed back with the warnings.
    if (!request.force) {
        const QStringList found =
            warnings(finalName, keyPath.value_or(QString()), request.server, request.context);
        if (!found.isEmpty())
            return {Outcome::Kind::warnings, found.join(u'\n'), nullptr, finalName};
    }

    // The keyring goes first: when it refuses, no record has been touched, so nothing half-made
    // can reach the file with a later save.
    const QUuid id = request.server ? request.server->id() : QUuid::createUuid();
    // In password mode an empty password writes nothing, so an existing keyring entry is left as
    // it was.
    const bool writesPassword = passwordMode && !form.password.isEmpty();
    if (writesPassword) {
        auto stored = request.keyring->save(id, form.password);
        if (!stored)
            return failure(QStringLiteral("无法写入密钥环：") + stored.error().description());
    }

    ServerGroup *group = resolveGroup(request);
    const QList<Tag *> tags = resolveTags(form.tags, request.context);

    Server *server = request.server;
    // A new record gets its id, name, host and username before insert; the same values are set
    // again below.
    if (!server) {
        server = new Server;
        server->setId(id);
        server->setName(finalName);
        server->setHost(host);
        server->setUsername(username);
        request.context->insert(server);
    }
    // The probe's last answer is no longer this server's once the way to it changes.
    const bool connectionChanged =
        server->host() != host || server->port() != *port || server->jumpServer() != jump;
    server->setName(finalName);
    server->setHost(host);
    server->setDomain(form.domain.trimmed());
    server->setPort(*port);
    server->setUsername(username);
    server->setEnvironmentRaw(form.environmentRaw);
    // Any auth mode other than password is stored as keyAgent.
    server->setAuthModeRaw(passwordMode ? rawValue(AuthMode::password) : rawValue(AuthMode::keyAgent));
    server->setPrivateKeyPath(keyPath);
    server->setGroup(group);
    server->setJumpServer(jump);
    server->setOwner(form.owner.trimmed());
    server->setOsVersion(form.osVersion.trimmed());
    server->setRegion(form.region.trimmed());
    server->setNotes(form.notes);
    // Without hasExpiry the typed date is ignored and the record's expiry is cleared.
    server->setExpiryDate(form.hasExpiry ? std::optional<QDateTime>(form.expiryDate) : std::nullopt);
    server->setTags(tags);
    server->setUpdatedAt(Clock::current().now());
    if (connectionChanged) {
        server->setLastProbeAt(std::nullopt);
        server->setLastLatencyMs(std::nullopt);
    }

    if (auto saved = request.context->save(); !saved) {
        // Put memory back as the file has it, so a later save elsewhere cannot write this
        // attempt; the form keeps every value for the next try.
        (void)request.context->rollback();
        // Only a password written for a new server is removed; an edited server keeps its keyring
        // entry after a failed save.
        if (writesPassword && !request.server)
            request.keyring->remove(id);
        return failure(QStringLiteral("保存失败：") + saved.error().description());
    }
    // Only once the record says key mode in the file is its password of no use.
    if (!passwordMode && request.server)
        request.keyring->remove(id);
    // The outcome hands back the record, new or edited, and the name it was saved under.
    return {Outcome::Kind::saved, {}, server, finalName};
}

} // namespace ServerSave
