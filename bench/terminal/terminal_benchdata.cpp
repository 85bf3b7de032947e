#include "TerminalBenchData.h"

#include <QCoreApplication>
#include <QFile>

// terminal_benchdata FILE MEGABYTES: writes the mixed terminal output the benchmarks use.
int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 3)
        return 2;
    QFile file(arguments.at(1));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    const QByteArray data = terminalBenchData(arguments.at(2).toLongLong() * 1024 * 1024);
    return file.write(data) == data.size() ? 0 : 1;
}
