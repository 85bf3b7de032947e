#include "StoreFixture.h"
#include "TestEnvironment.h"
#include "services/BackupImportRun.h"
#include "services/BackupService.h"

#include <QProcess>

#include <cstdio>

namespace {

constexpr const char *writerVariable = "TIDEWICK_TEST_STORE_WRITER";
constexpr const char *exporterVariable = "TIDEWICK_TEST_BACKUP_EXPORTER";

// The child: saves in a tight loop, each save changing a server and adding a session record in
// one transaction, and reports every save that returned.
int runWriter(const QString &path)
{
    auto container = openStore(path);
    if (!container)
        return 2;
    ModelContext *context = container->mainContext();
    auto servers = context->fetch<Server>();
    Server *server = servers && !servers->isEmpty() ? servers->first() : nullptr;
    if (!server) {
        server = new Server;
        server->setPort(0); // the port counts the saves
        context->insert(server);
    }
    for (qint64 run = server->port() + 1;; ++run) {
        server->setName(QStringLiteral("第 %1 次保存").arg(run));
        server->setPort(run);
        server->setNotes(QString(2000, QChar(u'记')));
        auto *session = new SessionRecord;
        session->setServer(server);
        context->insert(session);
        if (!context->save())
            return 3;
        std::printf("%lld\n", static_cast<long long>(run));
        std::fflush(stdout);
    }
}

// The child: exports the store to the same file in a tight loop, the server's name counting the
// exports, and reports every export that returned. The notes make each file large enough that a
// kill often lands in the middle of writing it.
int runExporter(const QString &path)
{
    auto container = Persistence::makeContainer(true);
    if (!container)
        return 2;
    ModelContext *context = (*container)->mainContext();
    auto *server = new Server;
    server->setHost(QStringLiteral("10.0.0.5"));
    server->setUsername(QStringLiteral("root"));
    server->setNotes(QString(400000, QChar(u'记')));
    context->insert(server);
    for (qint64 run = 1;; ++run) {
        server->setName(QStringLiteral("第 %1 次导出").arg(run));
        if (!BackupService::exportTo(*context, path))
            return 3;
        std::printf("%lld\n", static_cast<long long>(run));
        std::fflush(stdout);
    }
}

constexpr const char *importerVariable = "TIDEWICK_TEST_STEPPED_IMPORTER";
constexpr int importedServers = 3000;
constexpr int sessionsPerImportedServer = 5;

// A backup large enough for several steps of an import.
BackupDocument steppedBackup()
{
    BackupDocument document;
    document.exportedAt = QDateTime::currentDateTimeUtc();
    document.groups.append({QUuid::createUuid(), QStringLiteral("生产"), 0, std::nullopt});
    document.tags.append({QUuid::createUuid(), QStringLiteral("db")});
    for (int i = 0; i < importedServers; ++i) {
        ServerDTO server;
        server.id = QUuid::createUuid();
        server.name = QStringLiteral("导入-%1").arg(i);
        server.host = QStringLiteral("10.0.%1.%2").arg(i / 256).arg(i % 256);
        server.port = 22;
        server.username = QStringLiteral("deploy");
        server.environment = QStringLiteral("prod");
        server.authMode = QStringLiteral("keyAgent");
        server.createdAt = server.updatedAt = document.exportedAt;
        server.groupID = document.groups[0].id;
        server.tagIDs = {document.tags[0].id};
        for (int s = 0; s < sessionsPerImportedServer; ++s)
            document.sessions.append({QUuid::createUuid(), document.exportedAt.addSecs(s), std::nullopt,
                                      std::nullopt, 0, QStringLiteral("exited"), server.id});
        document.servers.append(std::move(server));
    }
    return document;
}

// The child: imports the backup into the store at `path` one step at a time, reporting each step
// that returned and waiting for a line on its input before the next; "done" once committed.
int runImporter(const QString &path)
{
    auto container = openStore(path);
    if (!container)
        return 2;
    ModelContext *context = container->mainContext();
    BackupDocument document = steppedBackup();
    const auto servers = context->fetch<Server>();
    if (!servers)
        return 2;
    auto plan = BackupService::makePlan(document, *servers);
    BackupImportRun run(std::move(document), std::move(plan), *context);
    char line[16];
    for (int step = 1;; ++step) {
        auto stepped = run.step();
        if (!stepped)
            return 3;
        std::printf(*stepped ? "done\n" : "%d\n", step);
        std::fflush(stdout);
        if (*stepped)
            return 0;
        if (!std::fgets(line, sizeof line, stdin))
            return 4;
    }
}

// Waits for at least `count` reports of a child and returns the last one.
qint64 awaitReports(QProcess &child, int count)
{
    qint64 last = 0;
    for (int reports = 0; reports < count;) {
        if (!child.canReadLine() && !child.waitForReadyRead(20000))
            return -1;
        while (child.canReadLine()) {
            last = child.readLine().trimmed().toLongLong();
            ++reports;
        }
    }
    return last;
}

void startChild(QProcess &child, const char *variable, const QString &path)
{
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    variables.insert(QString::fromLatin1(variable), path);
    child.setProcessEnvironment(variables);
    child.start(QCoreApplication::applicationFilePath(), {});
}

} // namespace

// A process killed in the middle of a save loses at most that save; the file opens afterwards.
class TestCrashSafety : public QObject {
    Q_OBJECT

private slots:
    void killedWriterLosesAtMostTheSaveInProgress()
    {
        TestEnvironment environment;
        const QString path = environment.path("Tidewick.sqlite");
        for (int round = 0; round < 3; ++round) {
            QProcess writer;
            startChild(writer, writerVariable, path);
            QVERIFY(writer.waitForStarted());
            qint64 lastReported = awaitReports(writer, 40 + 17 * round);
            QVERIFY2(lastReported > 0, "the writer stopped reporting saves");
            writer.kill();
            QVERIFY(writer.waitForFinished());
            while (writer.canReadLine())
                lastReported = writer.readLine().trimmed().toLongLong();

            auto container = openStore(path);
            QVERIFY2(container, "the store no longer opens after the kill");
            auto servers = container->mainContext()->fetch<Server>();
            QVERIFY(servers);
            QCOMPARE(servers->size(), 1);
            Server *server = servers->first();
            const qint64 saved = server->port();
            QVERIFY(saved >= lastReported);
            QVERIFY(saved <= lastReported + 1);
            // Every save wrote its two changes together or not at all.
            QCOMPARE(server->name(), QStringLiteral("第 %1 次保存").arg(saved));
            QCOMPARE(server->sessions().size(), saved);
        }
    }

    // An import killed between any two of its steps leaves the store as it was; run to its end,
    // it holds every server and record of the backup.
    void importKilledBetweenStepsLeavesNothing()
    {
        TestEnvironment environment;
        const QString path = environment.path("Tidewick.sqlite");
        {
            auto container = openStore(path);
            QVERIFY(container);
            auto *server = new Server;
            server->setName(QStringLiteral("已有"));
            container->mainContext()->insert(server);
            QVERIFY(container->mainContext()->save());
        }
        for (const int killedAfter : {1, 2, 4}) {
            QProcess importer;
            startChild(importer, importerVariable, path);
            QVERIFY(importer.waitForStarted());
            for (int step = 1; step <= killedAfter; ++step) {
                QVERIFY2(awaitReports(importer, 1) == step, "the importer stopped reporting steps");
                if (step < killedAfter)
                    importer.write("\n");
            }
            importer.kill();
            QVERIFY(importer.waitForFinished());
            QCOMPARE(queryInteger(path, "SELECT count(*) FROM servers"), 1);
            QCOMPARE(queryInteger(path, "SELECT count(*) FROM sessionRecords"), 0);
            QCOMPARE(queryInteger(path, "SELECT count(*) FROM serverGroups"), 0);
            QCOMPARE(queryInteger(path, "SELECT count(*) FROM serverTags"), 0);
        }

        QProcess importer;
        startChild(importer, importerVariable, path);
        QVERIFY(importer.waitForStarted());
        int steps = 0;
        QByteArray report;
        while (report != "done") {
            if (!importer.canReadLine()) {
                QVERIFY2(importer.waitForReadyRead(20000), "the importer stopped");
                continue;
            }
            report = importer.readLine().trimmed();
            ++steps;
            importer.write("\n");
        }
        QVERIFY(importer.waitForFinished());
        QCOMPARE(importer.exitCode(), 0);
        QVERIFY2(steps > 3, "the import took too few steps to be killed between them");
        auto container = openStore(path);
        auto servers = container->mainContext()->fetch<Server>();
        QCOMPARE(servers->size(), 1 + importedServers);
        QCOMPARE(queryInteger(path, "SELECT count(*) FROM sessionRecords"),
                 importedServers * sessionsPerImportedServer);
        for (Server *server : *servers) {
            if (server->name() != QStringLiteral("已有")) {
                QCOMPARE(server->sessions().size(), sessionsPerImportedServer);
                QCOMPARE(server->tags().size(), 1);
            }
        }
    }

    // A killed export leaves the backup of an earlier export whole, never a cut-off file.
    void killedExportLeavesTheEarlierBackupWhole()
    {
        TestEnvironment environment;
        const QString path = environment.path("备份.json");
        for (int round = 0; round < 5; ++round) {
            QProcess exporter;
            startChild(exporter, exporterVariable, path);
            QVERIFY(exporter.waitForStarted());
            qint64 lastReported = awaitReports(exporter, 3 + round);
            QVERIFY2(lastReported > 0, "the exporter stopped reporting exports");
            exporter.kill();
            QVERIFY(exporter.waitForFinished());
            while (exporter.canReadLine())
                lastReported = exporter.readLine().trimmed().toLongLong();

            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
            auto document = BackupService::decode(file.readAll());
            QVERIFY2(document, "the backup was cut off by the kill");
            QCOMPARE(document->servers.size(), 1);
            const QString name = document->servers.first().name;
            QVERIFY2(name == QStringLiteral("第 %1 次导出").arg(lastReported) ||
                         name == QStringLiteral("第 %1 次导出").arg(lastReported + 1),
                     qPrintable(name));
        }
    }
};

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet(writerVariable))
        return runWriter(qEnvironmentVariable(writerVariable));
    if (qEnvironmentVariableIsSet(importerVariable))
        return runImporter(qEnvironmentVariable(importerVariable));
    if (qEnvironmentVariableIsSet(exporterVariable))
        return runExporter(qEnvironmentVariable(exporterVariable));
    QCoreApplication app(argc, argv);
    TestCrashSafety test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_crashsafety.moc"
