#include "StoreFixture.h"
#include "TestEnvironment.h"

#include <QProcess>

#include <cstdio>

namespace {

constexpr const char *writerVariable = "TIDEWICK_TEST_STORE_WRITER";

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
        server->setPort(0);  // the port counts the saves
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
            QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
            variables.insert(QString::fromLatin1(writerVariable), path);
            writer.setProcessEnvironment(variables);
            writer.start(QCoreApplication::applicationFilePath(), {});
            QVERIFY(writer.waitForStarted());

            qint64 lastReported = 0;
            int reports = 0;
            while (reports < 40 + 17 * round) {
                if (!writer.canReadLine())
                    QVERIFY2(writer.waitForReadyRead(20000), "the writer stopped reporting saves");
                while (writer.canReadLine()) {
                    lastReported = writer.readLine().trimmed().toLongLong();
                    ++reports;
                }
            }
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
};

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet(writerVariable))
        return runWriter(qEnvironmentVariable(writerVariable));
    QCoreApplication app(argc, argv);
    TestCrashSafety test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_crashsafety.moc"
