// Backups and the ~/.ssh/config import at inventory scale: 10,000 servers with 100,000 session
// records, 30 groups and 200 tags. Budgets: export (makeDocument + encode, session history read
// from the file) 400 ms; decode + makePlan 400 ms; apply into an empty store 1.5 s; parsing a
// config of 5,000 hosts 20 ms.

#include "models/Server.h"
#include "models/ServerGroup.h"
#include "models/SessionRecord.h"
#include "models/Tag.h"
#include "persistence/ModelContainer.h"
#include "persistence/ModelContext.h"
#include "persistence/Persistence.h"
#include "services/BackupService.h"
#include "services/SSHConfigImporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// Together with sessionsPerServer this gives the 100,000 session records that BM_Export and
// BM_ApplyIntoEmptyStore check their results against.
constexpr int serverCount = 10'000;
constexpr int sessionsPerServer = 10;
constexpr int groupCount = 30;
constexpr int tagCount = 200;
// The number of named Host blocks written in BM_ParseSSHConfig; the check there expects exactly
// this many results, so the leading `Host *` block is not counted.
constexpr int configHostCount = 5'000;

// Each name gets its own SQLite file in one temporary folder, e.g. "source" becomes
// <tmp>/tidewick-bench-exchange/source.sqlite; main creates that folder before any store is
// opened.
QString benchPath(const char *name)
{
    return QDir::tempPath() + QStringLiteral("/tidewick-bench-exchange/%1.sqlite").arg(QLatin1String(name));
}

// Ends the whole process when the store cannot be opened, so callers can use the result without
// checking it.
std::unique_ptr<ModelContainer> openBenchStore(const QString &path)
{
    auto container = Persistence::openContainer(path);
    if (!container) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(path),
                     qPrintable(container.error().description()));
        std::exit(1);
    }
    return std::move(*container);
}

// Deletes the database together with its -wal and -shm companions, so a store opened at the path
// afterwards starts empty; files that are not there are simply not removed.
void removeStore(const QString &path)
{
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

// Returns `length` random lowercase letters; because the generator is seeded, the sequence is the
// same in every generation.
QString word(QRandomGenerator &random, int length)
{
    static const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
    QString text;
    for (int i = 0; i < length; ++i)
        text += letters[random.bounded(letters.size())];
    return text;
}

// Made once and kept in the temporary folder for later runs.
void generateSourceStore()
{
    // Clears any leftover -wal or -shm files before the new store is created.
    const QString path = benchPath("source");
    removeStore(path);
    auto container = openBenchStore(path);
    ModelContext *context = container->mainContext();
    // With the fixed seed, names, timestamps and group and tag picks repeat in every generation;
    // the UUIDs from createUuid do not.
    QRandomGenerator random(20261212);
    QList<ServerGroup *> groups;
    for (int i = 0; i < groupCount; ++i) {
        groups << new ServerGroup(QUuid::createUuid(), QStringLiteral("分组 %1").arg(i), i,
                                  QStringLiteral("#FF6B5E"));
        context->insert(groups.last());
    }
    QList<Tag *> tags;
    for (int i = 0; i < tagCount; ++i) {
        tags << new Tag(QUuid::createUuid(), QStringLiteral("标签-%1").arg(i));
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
        server->setPrivateKeyPath(QStringLiteral("~/.ssh/id_ed25519"));
        server->setNotes(QStringLiteral("# 说明\n\n") + word(random, 200));
        // createdAt falls at a random point within 100,000,000 seconds of start, so creation order
        // differs from insertion order.
        server->setCreatedAt(start.addSecs(qint64(random.bounded(100'000'000))));
        server->setUpdatedAt(server->createdAt());
        server->setLastProbeAt(start);
        server->setLastLatencyMs(random.bounded(600));
        server->setGroup(groups[random.bounded(groupCount)]);
        QList<Tag *> chosen;
        // bounded(5) yields 0 to 4, so a server gets between zero and four random tag draws.
        for (int t = random.bounded(5); t > 0; --t)
            chosen << tags[random.bounded(tagCount)];
        server->setTags(chosen);
        context->insert(server);
        for (int s = 0; s < sessionsPerServer; ++s) {
            auto *session = new SessionRecord;
            // Every server's sessions start an hour apart from the same start and end ten minutes
            // later, which matches the duration of 600 seconds.
            session->setStartedAt(start.addSecs(s * 3600));
            session->setEndedAt(start.addSecs(s * 3600 + 600));
            session->setDurationSeconds(600);
            session->setExitCode(0);
            session->setEndReason(SessionEndReason::exited);
            session->setServer(server);
            context->insert(session);
        }
    }
    // A single save commits all 110,230 inserted objects (30 groups, 200 tags, 10,000 servers,
    // 100,000 sessions); if it fails, the process exits.
    if (!context->save()) {
        std::fprintf(stderr, "cannot save the benchmark store\n");
        std::exit(1);
    }
}

// Opens the source store anew and returns its encoded backup; the decode and apply benchmarks use
// it as setup that is not timed.
QByteArray exportedFile()
{
    auto container = openBenchStore(benchPath("source"));
    return BackupService::encode(*BackupService::makeDocument(*container->mainContext()));
}

// Opening and closing the store happen while timing is paused, so each iteration measures only
// makeDocument and encode on a newly opened store.
void BM_Export(benchmark::State &state)
{
    qsizetype bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto container = openBenchStore(benchPath("source"));
        state.ResumeTiming();
        auto document = BackupService::makeDocument(*container->mainContext());
        // An export missing any of the 100,000 sessions marks the run as failed instead of
        // reporting a misleading time.
        if (!document || document->sessions.size() != serverCount * sessionsPerServer)
            state.SkipWithError("export incomplete");
        bytes = BackupService::encode(*document).size();
        state.PauseTiming();
        container.reset();
        state.ResumeTiming();
    }
    // The size from the last iteration, in MiB, shown as an extra column.
    state.counters["MB"] = double(bytes) / (1024 * 1024);
}
BENCHMARK(BM_Export)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DecodeAndPlan(benchmark::State &state)
{
    // Planning runs against the servers of the very store the file was exported from, so every
    // server in the document has a counterpart among `existing`.
    const QByteArray file = exportedFile();
    auto container = openBenchStore(benchPath("source"));
    const QList<Server *> existing = *container->mainContext()->fetch<Server>();
    for (auto _ : state) {
        auto document = BackupService::decode(file);
        if (!document)
            state.SkipWithError("decode failed");
        const auto plan = BackupService::makePlan(*document, existing);
        // Uses the plan so that makePlan cannot be optimised away.
        benchmark::DoNotOptimize(plan.skippedServerNames.size());
    }
}
BENCHMARK(BM_DecodeAndPlan)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ApplyIntoEmptyStore(benchmark::State &state)
{
    // Decoding and planning happen once, outside the loop; an empty existing list means the plan
    // is made against nothing.
    const auto document = *BackupService::decode(exportedFile());
    const auto plan = BackupService::makePlan(document, {});
    const QString path = benchPath("target");
    for (auto _ : state) {
        state.PauseTiming();
        // While paused, the target files are deleted and reopened, so every apply writes into an
        // empty store.
        removeStore(path);
        auto container = openBenchStore(path);
        state.ResumeTiming();
        auto summary = BackupService::apply(document, plan, *container->mainContext());
        if (!summary || summary->importedSessions != serverCount * sessionsPerServer)
            state.SkipWithError("apply failed");
        state.PauseTiming();
        container.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ApplyIntoEmptyStore)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ParseSSHConfig(benchmark::State &state)
{
    // The config text is built once: a wildcard block followed by 5,000 host blocks; only parse is
    // timed.
    QString text = QStringLiteral("# generated\nHost *\n  ServerAliveInterval 30\n\n");
    for (int i = 0; i < configHostCount; ++i) {
        text += QStringLiteral("Host web-%1\n  HostName 10.%2.%3.%4\n  User deploy\n  Port 22%5\n"
                               "  IdentityFile ~/.ssh/id_%1\n  ForwardAgent yes\n\n")
                    .arg(i)
                    .arg(i / 65536)
                    .arg((i / 256) % 256)
                    .arg(i % 256)
                    .arg(i % 10);
    }
    for (auto _ : state) {
        const auto hosts = SSHConfigImporter::parse(text);
        if (hosts.size() != configHostCount)
            state.SkipWithError("parse incomplete");
    }
}
BENCHMARK(BM_ParseSSHConfig)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The folder must exist before benchPath's files can be created.
    QDir().mkpath(QDir::tempPath() + QStringLiteral("/tidewick-bench-exchange"));
    // The source store is generated only when its file is missing; deleting it forces a new
    // generation, e.g. after changing the counts above.
    if (!QFile::exists(benchPath("source"))) {
        std::fprintf(stderr, "generating the source store ...\n");
        generateSourceStore();
    }
    // Google Benchmark reads its own flags from argc and argv here, after QCoreApplication has
    // seen them.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Only the target store is removed; the source store stays for later runs.
    removeStore(benchPath("target"));
    return 0;
}
