#include "TerminalHarness.h"

#include <QGuiApplication>

#include <algorithm>
#include <cstdio>

// terminal_harness run COMMAND...     seconds until COMMAND ended and its output is on screen
// terminal_harness latency PRESSES    key-to-frame milliseconds through `cat`: p50 p95
// terminal_harness memory LINES       resident MB with LINES of scrollback at 200 columns
// terminal_harness shot PNG COLUMNS ROWS SECONDS CLICK_COLUMN CLICK_ROW COMMAND...
//                                     the window after COMMAND ran (and a click, if the column >= 0)
int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    const QStringList arguments = application.arguments().mid(1);
    if (arguments.size() < 2) {
        std::fprintf(stderr,
                     "usage: terminal_harness run COMMAND... | latency PRESSES | memory LINES | shot ...\n");
        return 2;
    }
    const QString mode = arguments.first();
    if (mode == QLatin1String("run")) {
        TerminalHarness harness(120, 40);
        std::printf("%.4f\n", harness.run(arguments.mid(1)));
        return 0;
    }
    if (mode == QLatin1String("latency")) {
        TerminalHarness harness(120, 40);
        QList<double> latencies = harness.keystrokeLatencies(arguments.at(1).toInt());
        if (latencies.isEmpty())
            return 1;
        std::sort(latencies.begin(), latencies.end());
        const auto percentile = [&](double p) {
            return latencies.at(std::min<qsizetype>(latencies.size() - 1, qsizetype(p * latencies.size())));
        };
        std::printf("%.2f %.2f %lld\n", percentile(0.5), percentile(0.95),
                    static_cast<long long>(latencies.size()));
        return 0;
    }
    if (mode == QLatin1String("shot") && arguments.size() > 7) {
        TerminalHarness harness(arguments.at(2).toInt(), arguments.at(3).toInt());
        const QPoint click(arguments.at(5).toInt(), arguments.at(6).toInt());
        return harness.screenshot(arguments.mid(7), arguments.at(4).toDouble(), click, arguments.at(1)) ? 0
                                                                                                        : 1;
    }
    if (mode == QLatin1String("memory")) {
        TerminalHarness harness(200, 40);
        std::printf("%.1f\n", harness.residentMegabytesWithScrollback(arguments.at(1).toInt()));
        return 0;
    }
    return 2;
}
