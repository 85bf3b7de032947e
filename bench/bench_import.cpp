// Importing the largest inventory we promise: a backup of 10,000 servers with 200 session records
// each, imported by `tidewick import FILE --yes` into an empty store, as a person would run it.
// Prints the file size, the wall time and the peak resident memory of the import process, and
// whether the promise (15 s, 1.5 GB) was kept; it fails only when the import itself fails, so
// that `make bench` goes on to the other benchmarks on a slower machine. The file is generated once and kept
// in the temporary folder for later runs. With TIDEWICK_BENCH_BASELINE set to another tidewick executable,
// that one is measured on the same file too, for a before-and-after comparison.

#include "services/BackupService.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int serverCount = 10'000;
constexpr int sessionsPerServer = 200;
constexpr double timeBudgetSeconds = 15.0;
constexpr double memoryBudgetMiB = 1.5 * 1024;

QString backupPath()
{
    return QDir::tempPath() +
           QStringLiteral("/tidewick-bench-import/backup-%1x%2.json").arg(serverCount).arg(sessionsPerServer);
}

bool generateBackup(const QString &path)
{
    const QDateTime start = QDateTime::fromString(QStringLiteral("2024-01-01T00:00:00Z"), Qt::ISODate);
    BackupDocument document;
    document.exportedAt = start;
    for (int g = 0; g < 30; ++g)
        document.groups.append(
            {QUuid::createUuid(), QStringLiteral("分组 %1").arg(g), g, QStringLiteral("#FF6B5E")});
    for (int t = 0; t < 200; ++t)
        document.tags.append({QUuid::createUuid(), QStringLiteral("标签-%1").arg(t)});
    document.sessions.reserve(qsizetype(serverCount) * sessionsPerServer);
    for (int i = 0; i < serverCount; ++i) {
        ServerDTO server;
        server.id = QUuid::createUuid();
        server.name = QStringLiteral("服务器-%1").arg(i);
        server.host = QStringLiteral("10.%1.%2.%3").arg(i / 65536).arg((i / 256) % 256).arg(i % 256);
        server.domain = QStringLiteral("host-%1.example.com").arg(i);
        server.port = 22;
        server.username = QStringLiteral("deploy");
        server.environment = QStringLiteral("prod");
        server.authMode = QStringLiteral("keyAgent");
        server.privateKeyPath = QStringLiteral("~/.ssh/id_ed25519");
        server.notes = QStringLiteral("# 说明\n\n生产数据库，维护窗口为周日凌晨。");
        server.owner = QStringLiteral("运维组");
        server.region = QStringLiteral("上海");
        server.createdAt = server.updatedAt = start;
        server.lastProbeAt = start;
        server.lastLatencyMs = i % 600;
        server.groupID = document.groups[i % 30].id;
        server.tagIDs = {document.tags[i % 200].id};
        for (int s = 0; s < sessionsPerServer; ++s) {
            const QDateTime began = start.addSecs(qint64(s) * 3600);
            document.sessions.append({QUuid::createUuid(), began, began.addSecs(600), 600, 0,
                                      QStringLiteral("exited"), server.id});
        }
        document.servers.append(std::move(server));
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    const QByteArray bytes = BackupService::encode(document);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

struct Measurement {
    bool ok = false;
    double seconds = 0;
    double peakMiB = 0;
};

// Runs the import in a fresh home folder; the peak is the child's own maximum resident set.
Measurement measureImport(const QString &program, const QString &backup)
{
    QTemporaryDir home;
    const QByteArray homePath = QFile::encodeName(home.path());
    std::fflush(stdout); // the child must not print this process's buffered lines again
    QElapsedTimer timer;
    timer.start();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("HOME", homePath.constData(), 1);
        ::setenv("XDG_DATA_HOME", (homePath + "/data").constData(), 1);
        ::setenv("XDG_CONFIG_HOME", (homePath + "/config").constData(), 1);
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        if (!::freopen("/dev/null", "w", stdout))
            ::_exit(126);
        const QByteArray executable = QFile::encodeName(program);
        const QByteArray file = QFile::encodeName(backup);
        ::execl(executable.constData(), executable.constData(), "import", file.constData(), "--yes",
                static_cast<char *>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    Measurement measurement;
    measurement.seconds = double(timer.nsecsElapsed()) / 1e9;
    measurement.peakMiB = double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
    measurement.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return measurement;
}

void report(const char *label, const Measurement &measurement)
{
    std::printf("%-9s %s  %6.1f s  peak %7.0f MiB\n", label, measurement.ok ? "imported" : "FAILED  ",
                measurement.seconds, measurement.peakMiB);
}

} // namespace

int main()
{
    const QString backup = backupPath();
    if (!QFileInfo::exists(backup)) {
        std::printf("generating %s ...\n", qPrintable(backup));
        std::fflush(stdout);
        if (!generateBackup(backup)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(backup));
            return 1;
        }
    }
    std::printf("backup of %d servers x %d sessions: %.0f MiB\n", serverCount, sessionsPerServer,
                double(QFileInfo(backup).size()) / (1024 * 1024));

    const QByteArray baseline = qgetenv("TIDEWICK_BENCH_BASELINE");
    if (!baseline.isEmpty())
        report("before", measureImport(QFile::decodeName(baseline), backup));
    const Measurement now = measureImport(QStringLiteral(TIDEWICK_BINARY), backup);
    report(baseline.isEmpty() ? "import" : "after", now);

    const bool within = now.ok && now.seconds <= timeBudgetSeconds && now.peakMiB <= memoryBudgetMiB;
    std::printf("budget %.0f s and %.0f MiB: %s\n", timeBudgetSeconds, memoryBudgetMiB,
                within ? "met" : "NOT MET");
    return now.ok ? 0 : 1;
}
