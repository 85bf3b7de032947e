#include "ui/DesktopApp.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(TidewickPlugin)

int main(int argc, char *argv[])
{
    // Qt waits 5 ms before it serves a window update; a terminal echoing a keystroke wants the
    // very next frame.
    if (!qEnvironmentVariableIsSet("QT_QPA_UPDATE_IDLE_TIME"))
        qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    return DesktopApp::run(argc, argv);
}
