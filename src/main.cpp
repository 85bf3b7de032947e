#include "TidewickApp.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(TidewickPlugin)

int main(int argc, char *argv[])
{
    return TidewickApp::run(argc, argv);
}
