// The models behind the detail and the palette, without the window: a 100 KB note into blocks and
// into the view's rich text, and the palette's results per keystroke over 10,000 servers (budget
// 3 ms a key).

#include "BenchInventory.h"
#include "LiveQuery.h"
#include "MarkdownBlockParser.h"
#include "MarkdownDocument.h"
#include "MarkdownSample.h"
#include "ModelContainer.h"
#include "PaletteModel.h"
#include "Persistence.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

void BM_MarkdownBlocks100KB(benchmark::State &state)
{
    const QString note = MarkdownSample::make();
    for (auto _ : state) {
        const QList<MarkdownBlock> blocks = MarkdownBlockParser::parse(note);
        if (blocks.isEmpty())
            state.SkipWithError("no blocks");
        benchmark::DoNotOptimize(blocks.size());
    }
    state.SetBytesProcessed(state.iterations() * note.toUtf8().size());
}
BENCHMARK(BM_MarkdownBlocks100KB)->Unit(benchmark::kMillisecond);

// What the view receives: the blocks with their inline Markdown turned into rich text.
void BM_MarkdownDocument100KB(benchmark::State &state)
{
    const QString notes[] = {MarkdownSample::make(0), MarkdownSample::make(1)};
    MarkdownDocument document;
    int change = 0;
    for (auto _ : state) {
        document.setText(notes[change++ % 2]);
        if (document.blocks().isEmpty())
            state.SkipWithError("no blocks");
    }
}
BENCHMARK(BM_MarkdownDocument100KB)->Unit(benchmark::kMillisecond);

// Typing the start of a server's name one key at a time, then erasing it; one iteration is one key.
void BM_PaletteKeystroke(benchmark::State &state)
{
    auto container = Persistence::makeContainer(true);
    if (!container) {
        state.SkipWithError("no store");
        return;
    }
    ModelContext *context = (*container)->mainContext();
    BenchInventory::generate(context, 0);
    LiveQuery servers(context, RecordType::server, {{}, SortKey{"createdAt", true}, {}});
    PaletteModel palette;
    palette.setServers(&servers);
    if (servers.records().size() != BenchInventory::serverCount) {
        state.SkipWithError("inventory incomplete");
        return;
    }
    QStringList queries;
    for (int round = 0; round < 6; ++round) {
        const QString name =
            static_cast<Server *>(servers.records()[(round * 1777) % servers.records().size()])
                ->name()
                .left(8);
        for (int length = 1; length <= name.size(); ++length)
            queries << name.left(length);
        for (int length = name.size() - 1; length >= 0; --length)
            queries << name.left(length);
    }
    qsizetype key = 0;
    for (auto _ : state) {
        palette.setQuery(queries[key++ % queries.size()]);
        benchmark::DoNotOptimize(palette.count());
    }
}
BENCHMARK(BM_PaletteKeystroke)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
