/*
 * Fills an empty ModelContext with a fixed benchmark inventory: groups and tags are created and
 * inserted first, then servers that refer to them through setGroup and setTags, each followed by
 * its session records linked through setServer. A generator with a fixed seed decides names,
 * timestamps, probe data and group and tag picks, so these repeat in every generation, while UUIDs
 * come from createUuid. The context is saved every thousand servers instead of once at the end,
 * and any failed save ends the process.
 */
#pragma once

#include "models/Server.h"
#include "models/ServerGroup.h"
#include "models/SessionRecord.h"
#include "models/Tag.h"
#include "persistence/ModelContext.h"

#include <QRandomGenerator>

#include <cstdio>
#include <cstdlib>

// The inventory the benchmarks measure against: 10,000 servers in 30 groups with up to four of
// 200 tags each, two thirds of them probed, each with its session history; always the same.
namespace BenchInventory {

constexpr int serverCount = 10'000;
constexpr int groupCount = 30;
constexpr int tagCount = 200;

inline QString word(QRandomGenerator &random, int length)
{
    static const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
    QString text;
    for (int i = 0; i < length; ++i)
        text += letters[random.bounded(letters.size())];
    return text;
}

// Fills an empty store, saving every thousand servers.
inline void generate(ModelContext *context, int sessionsPerServer)
{
    QRandomGenerator random(20261212);
    QList<ServerGroup *> groups;
    for (int i = 0; i < groupCount; ++i) {
        groups << new ServerGroup(QUuid::createUuid(), QStringLiteral("分组 %1").arg(i), i, std::nullopt);
        context->insert(groups.last());
    }
    QList<Tag *> tags;
    for (int i = 0; i < tagCount; ++i) {
        // The index at the end keeps every tag name distinct, whatever the four random letters
        // are.
        tags << new Tag(QUuid::createUuid(), QStringLiteral("标签-%1-%2").arg(word(random, 4)).arg(i));
        context->insert(tags.last());
    }
    const QDateTime start = QDateTime::fromString(QStringLiteral("2024-01-01T00:00:00Z"), Qt::ISODate);
    for (int i = 0; i < serverCount; ++i) {
        auto *server = new Server;
        server->setName(QStringLiteral("%1-服务器-%2").arg(word(random, 6)).arg(i));
        server->setHost(QStringLiteral("10.%1.%2.%3").arg(i / 65536).arg((i / 256) % 256).arg(i % 256));
        server->setDomain(word(random, 8) + QStringLiteral(".example.com"));
        server->setUsername(word(random, 5));
        server->setOwner(word(random, 5));
        server->setRegion(word(random, 4));
        server->setNotes(QStringLiteral("# 说明\n\n") + word(random, 200));
        server->setCreatedAt(start.addSecs(qint64(random.bounded(100'000'000))));
        server->setUpdatedAt(server->createdAt());
        // bounded(3) returns 0 in one case out of three, so about two thirds of the servers get a
        // probe time and latency; the others leave both unset.
        if (random.bounded(3) != 0) {
            server->setLastProbeAt(start);
            server->setLastLatencyMs(random.bounded(600));
        }
        server->setGroup(groups[random.bounded(groupCount)]);
        QList<Tag *> chosen;
        for (int t = random.bounded(5); t > 0; --t)
            chosen << tags[random.bounded(tagCount)];
        server->setTags(chosen);
        context->insert(server);
        // Sessions start an hour apart from the same start and last ten minutes, matching the
        // duration of 600 seconds.
        for (int s = 0; s < sessionsPerServer; ++s) {
            auto *session = new SessionRecord;
            session->setStartedAt(start.addSecs(s * 3600));
            session->setEndedAt(start.addSecs(s * 3600 + 600));
            session->setDurationSeconds(600);
            session->setExitCode(0);
            session->setServer(server);
            context->insert(session);
        }
        // Saves after servers 999, 1999, … 9999: ten saves in all, and because 10,000 is a
        // multiple of 1,000 the last one covers the final batch.
        if (i % 1000 == 999 && !context->save()) {
            std::fprintf(stderr, "cannot save the benchmark store\n");
            std::exit(1);
        }
    }
}

} // namespace BenchInventory
