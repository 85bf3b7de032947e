// The models behind the detail and the palette, without the window: a 100 KB note into blocks, notes
// of 100 KB, 1 MB and 10 MB into the views' rows, and the palette's results per keystroke over 10,000 servers
// (budget 3 ms a key).

#include "BenchInventory.h"
#include "MarkdownSample.h"
#include "persistence/LiveQuery.h"
#include "persistence/ModelContainer.h"
#include "persistence/Persistence.h"
#include "ui/detail/MarkdownBlockParser.h"
#include "ui/detail/MarkdownRowModel.h"
#include "ui/palette/PaletteModel.h"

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

// What the views receive: the note's rows, each row's rich text made when it is drawn. `opening`
// is the detail's part of a large note, the whole is the reader's; the argument picks the note.
QString noteFor(int which)
{
    switch (which) {
    case 0:
        return MarkdownSample::make();
    case 1:
        return MarkdownSample::bullets();
    default:
        return MarkdownSample::paragraph();
    }
}

void markdownRows(benchmark::State &state, bool opening)
{
    const QString notes[] = {noteFor(int(state.range(0))),
                             noteFor(int(state.range(0))) + QStringLiteral("\nx")};
    MarkdownRowModel model;
    model.setOpening(opening);
    int change = 0;
    for (auto _ : state) {
        model.setText(notes[change++ % 2]);
        if (model.rowCount() == 0)
            state.SkipWithError("no rows");
        benchmark::DoNotOptimize(model.data(model.index(0), MarkdownRowModel::TextRole));
    }
    state.SetLabel(state.range(0) == 0   ? "100 KB note"
                   : state.range(0) == 1 ? "1 MB of 100,000 bullets"
                                         : "10 MB paragraph");
}
void BM_MarkdownOpening(benchmark::State &state)
{
    markdownRows(state, true);
}
void BM_MarkdownWholeRows(benchmark::State &state)
{
    markdownRows(state, false);
}
BENCHMARK(BM_MarkdownOpening)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MarkdownWholeRows)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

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
