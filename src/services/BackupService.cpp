/*
 * Exports the store as a backup document and imports one back. Export fetches servers, groups and
 * tags, visits every session with its server, encodes the document as JSON and replaces the chosen
 * file through links with mode 0600. Import streams a file or byte array through
 * BackupStreamReader and turns away unreadable files, newer versions and invalid documents.
 * makePlan then splits the servers into new and skipped by name and tries the jump links on
 * throwaway servers, and apply drives a BackupImportRun step by step until it commits.
 * linkJumpServers is shared by that preview and the run's final step, so the confirmation's count
 * of direct servers comes from the same rules as the import.
 */
#include "services/BackupService.h"

#include "models/Clock.h"
#include "models/Server.h"
#include "models/ServerGroup.h"
#include "models/SessionRecord.h"
#include "models/Tag.h"
#include "persistence/ModelContext.h"
#include "services/AtomicFileWriter.h"
#include "services/BackupImportRun.h"
#include "services/BackupStreamReader.h"
#include "services/RegularFile.h"
#include "services/ServerFieldRules.h"

#include <QHash>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include <sys/stat.h>

namespace BackupService {

namespace {

// Only spaces and tabs are stripped: " \tweb " gives "web", while a host of "\n" is not blank here
// and is caught later by the control-character check.
QStringView trimmedHorizontally(QStringView text)
{
    const auto isBlank = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

// An exact, case-sensitive match against each raw value in the enum's table; an unknown string
// gives false rather than falling back to a default value.
template <typename E> bool isRawValueOf(const QString &raw)
{
    for (const auto &entry : RawValueTable<E>::entries) {
        if (raw == QLatin1StringView(entry.raw))
            return true;
    }
    return false;
}

// Values that are handed to ssh, copied or printed must be what they look like, and of a size a
// real server has.
std::optional<QString> fieldProblem(const ServerDTO &server)
{
    using namespace ServerFieldRules;
    // A missing key path is checked as an empty string, which passes both tests.
    const QString keyPath = server.privateKeyPath.value_or(QString());
    const struct {
        const QString &value;
        qsizetype maxLength;
        const char16_t *label;
    } usedFields[] = {
        {server.host, maxHostLength, u"主机地址"},
        {server.username, maxUsernameLength, u"登录用户"},
        {server.domain, maxHostLength, u"域名"},
        {keyPath, maxKeyPathLength, u"私钥路径"},
    };
    // Fields are tested in the table's order, control characters before length, and the first
    // failure is the one reported.
    for (const auto &field : usedFields) {
        if (hasControlCharacter(field.value))
            return QString::fromUtf16(field.label) + QStringLiteral("含有控制字符");
        if (field.value.size() > field.maxLength)
            return QString::fromUtf16(field.label) + QStringLiteral("超过 %1 个字符").arg(field.maxLength);
    }
    // A name is only shown, and printed with its control characters made visible.
    if (server.name.size() > maxNameLength)
        return QStringLiteral("名称超过 %1 个字符").arg(maxNameLength);
    return std::nullopt;
}

// The first reason a server cannot be imported, or nothing.
std::optional<QString> serverProblem(const ServerDTO &server, const QSet<QUuid> &groupIds,
                                     const QSet<QUuid> &tagIds)
{
    // The checks run in this order and only the first failure is returned, so a server with a
    // blank host and port 0 reports just the missing host.
    if (trimmedHorizontally(server.host).isEmpty())
        return QStringLiteral("缺少主机地址");
    if (trimmedHorizontally(server.username).isEmpty())
        return QStringLiteral("缺少登录用户");
    // Port 0 or 70000 is refused; 1 and 65535 pass.
    if (server.port < 1 || server.port > 65535)
        return QStringLiteral("端口 %1 超出 1–65535 范围").arg(server.port);
    if (!isRawValueOf<ServerEnvironment>(server.environment))
        return QStringLiteral("环境标记无法识别");
    if (!isRawValueOf<AuthMode>(server.authMode))
        return QStringLiteral("认证方式无法识别");
    if (server.groupID && !groupIds.contains(*server.groupID))
        return QStringLiteral("引用了备份中不存在的分组");
    for (const QUuid &tagId : server.tagIDs) {
        if (!tagIds.contains(tagId))
            return QStringLiteral("引用了备份中不存在的标签");
    }
    if (auto problem = fieldProblem(server))
        return problem;
    // A round trip takes some time; a negative one would read as the best result in every view.
    if (server.lastLatencyMs && *server.lastLatencyMs < 0)
        return QStringLiteral("延迟 %1 ms 不能为负数").arg(*server.lastLatencyMs);
    return std::nullopt;
}

} // namespace

QString ImportError::description() const
{
    // Kind::unreadable leaves the switch and gets the generic message below, as does any value
    // outside the listed kinds.
    switch (m_kind) {
    case Kind::unsupportedVersion:
        return QStringLiteral("备份文件版本 v%1 高于当前应用支持的 v%2，请先升级 Tidewick 再导入。")
            .arg(m_version)
            .arg(supportedVersion);
    case Kind::invalid:
        return QStringLiteral("备份文件校验未通过：") + m_reason;
    case Kind::cannotRead:
        return QStringLiteral("无法读取备份文件：") + m_reason;
    case Kind::unreadable:
        break;
    }
    return QStringLiteral("无法读取备份文件，请确认它是 Tidewick 导出的 JSON 文件。");
}

Expected<BackupDocument, StoreError> makeDocument(ModelContext &context)
{
    auto servers = context.fetch<Server>();
    if (!servers)
        return Unexpected{servers.error()};
    auto groups = context.fetch<ServerGroup>();
    if (!groups)
        return Unexpected{groups.error()};
    auto tags = context.fetch<Tag>();
    if (!tags)
        return Unexpected{tags.error()};

    BackupDocument document;
    // Groups, tags and servers keep the order fetch returns them in.
    document.exportedAt = Clock::current().now();
    document.groups.reserve(groups->size());
    for (const ServerGroup *group : std::as_const(*groups))
        document.groups.append(GroupDTO::fromRecord(*group));
    document.tags.reserve(tags->size());
    for (const Tag *tag : std::as_const(*tags))
        document.tags.append(TagDTO::fromRecord(*tag));
    document.servers.reserve(servers->size());
    for (const Server *server : std::as_const(*servers))
        document.servers.append(ServerDTO::fromRecord(*server));
    // Sessions are visited one at a time with their server, not fetched as a list; each row is
    // stored under its server's identifier. A failure part way discards the partly filled
    // document.
    auto sessions = context.visitSessions([&document](const SessionRecord &session, const Server &server) {
        document.sessions.append(SessionRecordDTO::fromValues(session, server.id()));
    });
    if (!sessions)
        return Unexpected{sessions.error()};
    return document;
}

QByteArray encode(const BackupDocument &document)
{
    return document.toJson();
}

Expected<void, QString> exportTo(ModelContext &context, const QString &path)
{
    auto document = makeDocument(context);
    if (!document)
        return Unexpected{document.error().description()};
    // The file is written with owner read and write only; a symbolic link at the path is followed
    // and the file it leads to is replaced.
    return AtomicFileWriter::writeThroughLinks(path, encode(*document), S_IRUSR | S_IWUSR);
}

namespace {

Expected<BackupDocument, ImportError> checked(BackupStreamReader &reader)
{
    auto document = reader.read();
    // The reason is taken from errno as it stands after read() returns; any other failure gives
    // the generic message about a file that is not a Tidewick export.
    if (!document && reader.failure() == BackupStreamReader::Failure::readError)
        return Unexpected{ImportError::cannotRead(QString::fromLocal8Bit(std::strerror(errno)))};
    if (!document)
        return Unexpected{ImportError::unreadable()};
    // The version is checked before validation, so a newer file asks for an upgrade instead of
    // listing problems in fields this version may not know.
    if (document->version > supportedVersion)
        return Unexpected{ImportError::unsupportedVersion(document->version)};
    if (auto valid = validate(*document); !valid)
        return Unexpected{valid.error()};
    return std::move(*document);
}

} // namespace

Expected<BackupDocument, ImportError> decode(const QByteArray &bytes)
{
    qsizetype offset = 0;
    // The reader is fed slices of the array: 10 bytes read with capacity 4 come as 4, 4 and 2,
    // then 0 once all bytes are given.
    BackupStreamReader reader([&](char *buffer, qint64 capacity) {
        const qint64 count = std::min<qint64>(capacity, bytes.size() - offset);
        std::memcpy(buffer, bytes.constData() + offset, std::size_t(count));
        offset += count;
        return count;
    });
    return checked(reader);
}

Expected<BackupDocument, ImportError> decodeFile(const QString &path)
{
    // No size limit is imposed here, since the reader streams the file rather than loading it
    // whole.
    auto file = RegularFile::open(path, std::numeric_limits<qint64>::max());
    if (!file)
        return Unexpected{ImportError::cannotRead(file.error().message)};
    BackupStreamReader reader([&](char *buffer, qint64 capacity) { return file->read(buffer, capacity); });
    return checked(reader);
}

Expected<void, ImportError> validate(const BackupDocument &document)
{
    // All identifiers are collected first, so a server may name a group, tag or server listed
    // after it in the file.
    QSet<QUuid> groupIds;
    for (const GroupDTO &group : document.groups)
        groupIds.insert(group.id);
    QSet<QUuid> tagIds;
    for (const TagDTO &tag : document.tags)
        tagIds.insert(tag.id);
    QSet<QUuid> serverIds;
    for (const ServerDTO &server : document.servers)
        serverIds.insert(server.id);

    // Servers are checked in file order and the first failing one stops validation, its name
    // quoted in the message.
    for (const ServerDTO &server : document.servers) {
        if (auto problem = serverProblem(server, groupIds, tagIds))
            return Unexpected{ImportError::invalid(QStringLiteral("「%1」").arg(server.name) + *problem)};
    }
    for (const SessionRecordDTO &session : document.sessions) {
        if (!serverIds.contains(session.serverID))
            return Unexpected{ImportError::invalid(QStringLiteral("连接记录引用了备份中不存在的服务器"))};
    }
    return {};
}

qint64 linkJumpServers(const QList<ServerDTO> &planned, const QHash<QUuid, Server *> &serverFor,
                       const QHash<QString, Server *> &serverNamed, const BackupDocument &document)
{
    QHash<QUuid, QString> nameOf;
    for (const ServerDTO &server : document.servers)
        nameOf.insert(server.id, server.name);
    qint64 direct = 0;
    // The result counts the planned servers that name a jump host but get no link: an identifier
    // absent from the document, a jump host not found, or one canJumpThrough refuses.
    for (const ServerDTO &dto : planned) {
        Server *server = serverFor.value(dto.id);
        // Servers without a jump host, and planned servers that were not added, are neither linked
        // nor counted.
        if (!server || !dto.jumpServerID)
            continue;
        Server *jump = serverFor.value(*dto.jumpServerID);
        // A jump host that was not added (skipped for its name) is looked up by its name in the
        // file, so it links to the stored server of that name.
        if (!jump && nameOf.contains(*dto.jumpServerID))
            jump = serverNamed.value(nameOf.value(*dto.jumpServerID));
        if (jump && server->canJumpThrough(jump))
            server->setJumpServer(jump);
        else
            ++direct;
    }
    return direct;
}

ImportPlan makePlan(const BackupDocument &document, const QList<Server *> &existingServers)
{
    QSet<QString> existingNames;
    for (const Server *server : existingServers)
        existingNames.insert(server->name());

    ImportPlan plan;
    QSet<QUuid> plannedIds;
    for (const ServerDTO &server : document.servers) {
        // With "web" already stored and the file holding "web", "db", "db", the first "db" is
        // planned and the other two entries are skipped.
        if (existingNames.contains(server.name)) {
            plan.skippedServerNames.append(server.name);
        } else {
            // A name the document repeats is added once: the later servers of that name are skipped.
            existingNames.insert(server.name);
            plan.newServers.append(server);
            plannedIds.insert(server.id);
        }
    }
    // Only sessions of planned servers are counted; those of skipped servers are not imported.
    for (const SessionRecordDTO &session : document.sessions) {
        if (plannedIds.contains(session.serverID))
            ++plan.sessionCount;
    }

    // The links the import will make, tried on stand-ins of the new servers.
    std::vector<std::unique_ptr<Server>> standIns;
    QHash<QUuid, Server *> serverFor;
    QHash<QString, Server *> serverNamed;
    // The first stored server of a name is kept, as BackupImportRun::begin does, so the preview
    // links to the same server the import will.
    for (Server *server : existingServers)
        if (!serverNamed.contains(server->name()))
            serverNamed.insert(server->name(), server);
    for (const ServerDTO &dto : std::as_const(plan.newServers)) {
        // Default-constructed servers, owned by standIns and freed on return, take the new
        // servers' places; none reaches the context.
        standIns.push_back(std::make_unique<Server>());
        serverFor.insert(dto.id, standIns.back().get());
        serverNamed.insert(dto.name, standIns.back().get());
    }
    plan.directServers = linkJumpServers(plan.newServers, serverFor, serverNamed, document);
    return plan;
}

Expected<ImportSummary, StoreError> apply(BackupDocument document, ImportPlan plan, ModelContext &context)
{
    // All steps run back to back without letting a window draw; on an error the run has already
    // undone the import, and its destructor aborts any write left unfinished.
    BackupImportRun run(std::move(document), std::move(plan), context);
    for (;;) {
        auto stepped = run.step();
        if (!stepped)
            return Unexpected{stepped.error()};
        if (*stepped)
            return run.summary();
    }
}

QString confirmationMessage(const ImportPlan &plan)
{
    const qsizetype newCount = plan.newServers.size();
    const qsizetype skipped = plan.skippedServerNames.size();
    // With no new servers and 3 skipped, the message says nothing can be imported and 3 will be
    // skipped.
    if (newCount == 0)
        return QStringLiteral("备份中没有可导入的服务器（%1 台同名服务器已存在，将跳过）。").arg(skipped);
    // For 5 new servers, 120 sessions, 2 skipped and 1 direct, the parts join into one message: 5
    // added with 120 records, 2 skipped, groups and tags reused, 1 connecting directly.
    QString message = QStringLiteral("将新增 %1 台服务器").arg(newCount);
    if (plan.sessionCount > 0)
        message += QStringLiteral("与 %1 条连接记录").arg(plan.sessionCount);
    if (skipped > 0)
        message += QStringLiteral("；%1 台同名服务器将跳过").arg(skipped);
    message += QStringLiteral("。分组与标签按名称复用。");
    if (plan.directServers > 0)
        message += QStringLiteral("%1 台服务器的跳板机不在备份中，将直接连接。").arg(plan.directServers);
    return message;
}

QString summaryMessage(const ImportSummary &summary)
{
    // Sessions are left out; only imported and skipped servers are shown.
    return QStringLiteral("已导入 %1 台，跳过 %2 台")
        .arg(summary.importedServers)
        .arg(summary.skippedServers);
}

} // namespace BackupService
