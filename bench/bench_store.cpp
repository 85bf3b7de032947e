// The store at inventory scale: 10,000 servers, 30 groups, 200 tags and 200,000 session records.
// Budgets: open + fetch all servers by createdAt 150 ms; visible servers for a three-letter search
// 3 ms; tag counts 5 ms; save one changed server 5 ms; resident memory after the fetch 80 MB.

#include "BenchInventory.h"
#include "ResidentMemory.h"
#include "app/AppStore.h"
#include "models/Server.h"
#include "models/ServerGroup.h"
#include "models/SessionRecord.h"
#include "models/Tag.h"
#include "persistence/ModelContainer.h"
#include "persistence/ModelContext.h"
#include "persistence/Persistence.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// With BenchInventory's 10,000 servers this yields the 200,000 session records the budgets are set
// for.
constexpr int sessionsPerServer = 20;

QString storePath()
{
    return QDir::tempPath() + QStringLiteral("/tidewick-bench/Tidewick.sqlite");
}

// Ends the process when the store cannot be opened, so each benchmark can use the container
// without checks.
std::unique_ptr<ModelContainer> openBenchStore()
{
    auto container = Persistence::openContainer(storePath());
    if (!container) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(storePath()),
                     qPrintable(container.error().description()));
        std::exit(1);
    }
    return std::move(*container);
}

// Removes only the main database file, then fills the new store through BenchInventory::generate,
// which saves as it goes.
void generateStore()
{
    QFile::remove(storePath());
    auto container = openBenchStore();
    BenchInventory::generate(container->mainContext(), sessionsPerServer);
}

// Made once, in a child process, so that this process's memory figure is the store's alone.
void ensureStore()
{
    if (QFile::exists(storePath()))
        return;
    std::fprintf(stderr, "generating %s ...\n", qPrintable(storePath()));
    // Generation runs in the child; std::_Exit ends it without running atexit handlers or static
    // destructors, and the parent only waits.
    const pid_t child = fork();
    if (child == 0) {
        generateStore();
        std::_Exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child that failed or crashed may leave a partial file; removing it makes the next run
    // generate again instead of measuring an incomplete store.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        QFile::remove(storePath());
        std::fprintf(stderr, "generating the benchmark store failed\n");
        std::exit(1);
    }
}

// The createdAt ordering named in the budget, shared by the timed fetch and the memory figure in
// main.
const FetchDescriptor byCreation{{}, SortKey{"createdAt", true}, {}};

void BM_OpenAndFetchAllServers(benchmark::State &state)
{
    // Opening is timed together with the fetch; only closing the container is paused.
    for (auto _ : state) {
        auto container = openBenchStore();
        auto servers = container->mainContext()->fetch<Server>(byCreation);
        benchmark::DoNotOptimize(servers->size());
        state.PauseTiming();
        container.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenAndFetchAllServers)->Unit(benchmark::kMillisecond)->Iterations(10);

// Members are initialised in declaration order, so the container is open before the constructor
// body lets the AppStore observe its main context; destruction runs in reverse, so the store goes
// before the container.
struct ObservedStore {
    std::unique_ptr<ModelContainer> container = openBenchStore();
    AppStore store;
    ObservedStore() { store.observe(container->mainContext()); }
};

void BM_VisibleServersForThreeLetterSearch(benchmark::State &state)
{
    ObservedStore observed;
    const QStringList queries{QStringLiteral("abc"), QStringLiteral("xyz")};
    int turn = 0;
    for (auto _ : state) {
        // Alternates between two queries, so every iteration sets a text different from the last
        // one.
        observed.store.setSearchText(queries[turn++ % 2]);
        benchmark::DoNotOptimize(observed.store.filteredServers().size());
    }
}
BENCHMARK(BM_VisibleServersForThreeLetterSearch)->Unit(benchmark::kMillisecond);

void BM_TagCounts(benchmark::State &state)
{
    ObservedStore observed;
    Server *server = static_cast<Server *>(observed.container->mainContext()->fetch<Server>()->first());
    qint64 latency = 0;
    for (auto _ : state) {
        server->setLastLatencyMs(++latency); // any change of a server makes the counts stale
        benchmark::DoNotOptimize(observed.store.tagCounts().size());
    }
}
BENCHMARK(BM_TagCounts)->Unit(benchmark::kMillisecond);

void BM_SaveOneChangedServer(benchmark::State &state)
{
    auto container = openBenchStore();
    ModelContext *context = container->mainContext();
    Server *server = context->fetch<Server>()->first();
    const QString original = server->name();
    qint64 round = 0;
    for (auto _ : state) {
        // Alternates between the original name plus "1" and plus "0", so every save has a real
        // change to write.
        server->setName(original + QString::number(++round % 2));
        if (!context->save())
            state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_SaveOneChangedServer)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Runs before the application object is created and before this process opens any store, so
    // generation does not count towards the memory figure below.
    ensureStore();
    QCoreApplication app(argc, argv);
    {
        const double before = residentMiB();
        auto container = openBenchStore();
        auto servers = container->mainContext()->fetch<Server>(byCreation);
        std::printf(
            "resident memory after opening and fetching %lld servers: %.1f MB (%.1f MB before opening; "
            "budget 80 MB)\n",
            static_cast<long long>(servers->size()), residentMiB(), before);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
