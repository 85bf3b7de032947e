// The views in the real main window (under Xvfb, run by bench_views):
//   views_harness detail           selection change and a 100 KB note, each to its frame
//   views_harness palette          palette keystrokes and Ctrl+N, each to its frame
//   views_harness terminal RUNS    Ctrl+Enter to the first remote byte drawn, beside xterm
//   views_harness windows COUNT    Ctrl+Shift+Enter to a terminal window's first frame, and
//                                  the resident memory each window adds
//   views_harness export FILE      backup export through the settings actions, 10,000 servers
//   views_harness import FILE      that backup imported into an empty store, window open

#include "ViewBenches.h"

#include <QApplication>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

Q_IMPORT_QML_PLUGIN(TidewickPlugin)

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const char *mode = argc > 1 ? argv[1] : "";
    if (std::strcmp(mode, "detail") == 0 && argc == 2)
        return ViewBenches::detail();
    if (std::strcmp(mode, "palette") == 0 && argc == 2)
        return ViewBenches::palette();
    if (std::strcmp(mode, "terminal") == 0 && argc == 3)
        return ViewBenches::terminal(std::atoi(argv[2]));
    if (std::strcmp(mode, "windows") == 0 && argc == 3)
        return ViewBenches::terminalWindows(std::atoi(argv[2]));
    if (std::strcmp(mode, "export") == 0 && argc == 3)
        return ViewBenches::exportBackup(argv[2]);
    if (std::strcmp(mode, "import") == 0 && argc == 3)
        return ViewBenches::importBackup(argv[2]);
    std::fprintf(stderr, "usage: views_harness detail | palette | terminal RUNS | windows COUNT | export "
                         "FILE | import FILE\n");
    return 2;
}
