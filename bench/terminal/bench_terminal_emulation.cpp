#include "TerminalBenchData.h"
#include "TerminalEmulator.h"

#include <benchmark/benchmark.h>

// Emulation alone: 32 MB of mixed output through libvterm and our scrollback, 64 KB at a time as a
// pseudo-terminal delivers it. Reported as bytes per second.
static void feedMixedOutput(benchmark::State &state)
{
    static const QByteArray data = terminalBenchData(32 * 1024 * 1024);
    constexpr qsizetype Chunk = 64 * 1024;
    for (auto _ : state) {
        TerminalEmulator emulator(QSize(120, 40), 10000);
        for (qsizetype offset = 0; offset < data.size(); offset += Chunk)
            emulator.feed(QByteArrayView(data).sliced(offset, std::min(Chunk, data.size() - offset)));
        benchmark::DoNotOptimize(emulator.scrollbackSize());
    }
    state.SetBytesProcessed(state.iterations() * data.size());
}
BENCHMARK(feedMixedOutput)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
