/*
 * Builds a fixed sample inventory in a ModelContext. populate first creates five groups by name,
 * then nine servers with their group, tags, probe and connection times, and saves once at the end.
 * groupNamed and tagNamed look a name up first and insert only when nothing is found, so servers
 * naming the same group or tag share one object.
 */
#pragma once

#include "models/Server.h"
#include "models/ServerGroup.h"
#include "models/Tag.h"
#include "persistence/ModelContext.h"

#include <QDateTime>

// A small inventory like a person's: the four built-in groups and a group of their own, servers in
// each environment, tags, probe results and connection times. Addresses are documentation ones
// (RFC 5737, example.com); nothing ever connects to them.
namespace SampleInventory {

struct SampleServer {
    const char *name;
    const char *host;
    const char *user;
    const char *environment;
    const char *group; // nullptr: ungrouped
    QStringList tags;
    std::optional<qint64> latencyMs; // with a probe time when set, or -1 for "probed, no answer"
    std::optional<qint64> connectedMinutesAgo;
};

inline ServerGroup *groupNamed(ModelContext *context, const QString &name)
{
    // A fetch of at most one match; a failed fetch is handled like an empty one, so a new group is
    // inserted.
    auto found = context->fetch<ServerGroup>({Predicate::equals("name", name), {}, 1});
    if (found && !found->isEmpty())
        return found->first();
    auto all = context->fetch<ServerGroup>();
    // The third argument is the number of groups fetched so far, or 0 when that fetch fails: from
    // an empty context, 生产环境 gets 0 and 数据平台 gets 4.
    auto *group = new ServerGroup(QUuid::createUuid(), name, all ? all->size() : 0, std::nullopt);
    context->insert(group);
    return group;
}

inline Tag *tagNamed(ModelContext *context, const QString &name)
{
    auto found = context->fetch<Tag>({Predicate::equals("name", name), {}, 1});
    if (found && !found->isEmpty())
        return found->first();
    auto *tag = new Tag(QUuid::createUuid(), name);
    context->insert(tag);
    return tag;
}

// Inserts and saves the sample; `now` anchors creation, probe and connection times.
inline void populate(ModelContext *context, const QDateTime &now = QDateTime::currentDateTimeUtc())
{
    // Made before any server, so the five groups take their counts in this order whatever order
    // the servers name them.
    for (const char *name : {"生产环境", "测试环境", "开发环境", "基础设施", "数据平台"})
        groupNamed(context, QString::fromUtf8(name));

    const QList<SampleServer> servers{
        {"上海-订单数据库-主", "192.0.2.10", "dba", "prod", "生产环境", {"数据库", "MySQL"}, 18, 7},
        {"上海-订单数据库-从",
         "192.0.2.11",
         "dba",
         "prod",
         "生产环境",
         {"数据库", "MySQL"},
         22,
         std::nullopt},
        {"北京-网关-01", "gw01.example.com", "ops", "prod", "生产环境", {"网关"}, 41, 180},
        {"堡垒机", "bastion.example.com", "admin", "infra", "基础设施", {"跳板机"}, 9, 60 * 26},
        {"Redis 缓存集群", "198.51.100.20", "ops", "stage", "测试环境", {"缓存"}, 420, 60 * 24 * 9},
        {"预发布-应用-2", "198.51.100.32", "deploy", "stage", "测试环境", {"Java"}, -1, std::nullopt},
        {"build-runner-3", "203.0.113.7", "ci", "dev", "开发环境", {"CI"}, std::nullopt, 60 * 24 * 40},
        {"数据仓库-调度器", "203.0.113.40", "etl", "infra", "数据平台", {"调度"}, std::nullopt, std::nullopt},
        {"个人实验机", "203.0.113.99", "me", "dev", nullptr, {}, std::nullopt, std::nullopt},
    };
    for (qsizetype i = 0; i < servers.size(); ++i) {
        const SampleServer &sample = servers[i];
        auto *server = new Server;
        server->setName(QString::fromUtf8(sample.name));
        server->setHost(QString::fromUtf8(sample.host));
        server->setUsername(QString::fromUtf8(sample.user));
        server->setEnvironmentRaw(QString::fromUtf8(sample.environment));
        // Offsetting by the index keeps creation times distinct and in list order: the first
        // server at 30 days before now, the ninth 8 seconds later.
        server->setCreatedAt(now.addDays(-30).addSecs(i));
        server->setUpdatedAt(now.addDays(-30).addSecs(i));
        if (sample.group)
            server->setGroup(groupNamed(context, QString::fromUtf8(sample.group)));
        QList<Tag *> tags;
        for (const QString &tag : sample.tags)
            tags << tagNamed(context, tag);
        server->setTags(tags);
        // Any set latency, even -1, records a probe five minutes before now, but only a
        // non-negative one is stored. So 预发布-应用-2 has a probe and no latency, while build-runner-3
        // has no probe at all.
        if (sample.latencyMs) {
            server->setLastProbeAt(now.addSecs(-300));
            server->setLastLatencyMs(*sample.latencyMs >= 0 ? sample.latencyMs : std::nullopt);
        }
        // Minutes become seconds here: 堡垒机's 60 * 26 minutes sets its last connection 93600
        // seconds, 26 hours, before now.
        if (sample.connectedMinutesAgo)
            server->setLastConnectedAt(now.addSecs(-60 * *sample.connectedMinutesAgo));
        context->insert(server);
    }
    (void)context->save();
}

} // namespace SampleInventory
