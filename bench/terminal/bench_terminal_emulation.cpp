#include "TerminalBenchData.h"
#include "terminal/TerminalEmulator.h"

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

// A change of width with a full scrollback (10,000 lines of mixed output): every line longer than
// the new width is rewrapped, the others are kept as they are. Narrower and back, per iteration.
static void reflowFullScrollback(benchmark::State &state)
{
    static const QByteArray data = terminalBenchData(2 * 1024 * 1024);
    TerminalEmulator emulator(QSize(120, 40), 10000);
    emulator.feed(data);
    for (auto _ : state) {
        emulator.resize(QSize(70, 40));
        emulator.resize(QSize(120, 40));
    }
    benchmark::DoNotOptimize(emulator.scrollbackSize());
}
BENCHMARK(reflowFullScrollback)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
