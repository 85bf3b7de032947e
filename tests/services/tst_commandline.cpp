#include "BackupService.h"
#include "StoreFixture.h"
#include "TestEnvironment.h"

#include <QProcess>

// The real executable driven from a terminal: export, import with and without confirmation, the
// ~/.ssh/config import, and a failure reported on standard error with a non-zero status.
class TestCommandLine : public QObject {
    Q_OBJECT

private:
    struct Outcome {
        int status = -1;
        QString out;
        QString err;
    };

    std::unique_ptr<TestEnvironment> m_environment;

    // Runs tidewick without any display, in the test's own home folders.
    Outcome tidewick(const QStringList &arguments, const QByteArray &input = {})
    {
        QProcess process;
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        variables.remove(QStringLiteral("DISPLAY"));
        variables.remove(QStringLiteral("WAYLAND_DISPLAY"));
        variables.remove(QStringLiteral("QT_QPA_PLATFORM"));
        process.setProcessEnvironment(variables);
        process.start(QStringLiteral(TIDEWICK_BINARY), arguments);
        if (!process.waitForStarted(10000))
            return {};
        process.write(input);
        process.closeWriteChannel();
        if (!process.waitForFinished(60000))
            return {};
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    QString storePath() const { return m_environment->path("data/Tidewick/Tidewick.sqlite"); }

    void addServer(const QString &name)
    {
        auto store = openStore(storePath());
        QVERIFY(store);
        auto *server = new Server;
        server->setName(name);
        server->setHost(QStringLiteral("10.0.0.5"));
        server->setUsername(QStringLiteral("root"));
        store->mainContext()->insert(server);
        QVERIFY(store->mainContext()->save());
    }

    qint64 serverCount() const { return queryInteger(storePath(), "SELECT count(*) FROM servers"); }

private slots:
    void init() { m_environment = std::make_unique<TestEnvironment>(); }

    void exportAndImportBetweenTwoHomes()
    {
        addServer(QStringLiteral("上海-01"));
        const QString file = m_environment->path("备份.json");
        const Outcome exported = tidewick({QStringLiteral("export"), file});
        QCOMPARE(exported.status, 0);
        QCOMPARE(exported.out, QStringLiteral("备份已导出\n"));
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY(BackupService::decode(written.readAll()));

        const auto firstHome =
            std::exchange(m_environment, std::make_unique<TestEnvironment>()); // another user's
        const Outcome imported = tidewick({QStringLiteral("import"), file, QStringLiteral("--yes")});
        QCOMPARE(imported.status, 0);
        QCOMPARE(imported.out,
                 QStringLiteral("将新增 1 台服务器。分组与标签按名称复用。\n已导入 1 台，跳过 0 台\n"));
        QCOMPARE(queryText(storePath(), "SELECT name FROM servers"), QStringLiteral("上海-01"));
    }

    void importAsksFirst_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("servers");
        QTest::addRow("yes") << QByteArray("y\n") << 0 << qint64(2);
        QTest::addRow("no") << QByteArray("n\n") << 1 << qint64(1);
        QTest::addRow("end of input") << QByteArray() << 1 << qint64(1);
    }
    void importAsksFirst()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, status);
        QFETCH(qint64, servers);
        addServer(QStringLiteral("web"));
        BackupDocument document;
        document.exportedAt = QDateTime::currentDateTimeUtc();
        ServerDTO server;
        server.id = QUuid::createUuid();
        server.name = QStringLiteral("db");
        server.host = QStringLiteral("10.0.0.6");
        server.port = 22;
        server.username = QStringLiteral("root");
        server.environment = QStringLiteral("prod");
        server.authMode = QStringLiteral("keyAgent");
        server.createdAt = server.updatedAt = document.exportedAt;
        document.servers << server;
        server.id = QUuid::createUuid();
        server.name = QStringLiteral("web");
        document.servers << server;
        const QString file = m_environment->path("backup.json");
        QFile output(file);
        QVERIFY(output.open(QIODevice::WriteOnly));
        output.write(BackupService::encode(document));
        output.close();

        const Outcome outcome = tidewick({QStringLiteral("import"), file}, answer);
        QCOMPARE(outcome.status, status);
        QVERIFY(outcome.out.startsWith(QStringLiteral(
            "将新增 1 台服务器；1 台同名服务器将跳过。分组与标签按名称复用。\n导入备份？ [y/N] ")));
        QCOMPARE(serverCount(), servers);
        if (status == 0)
            QVERIFY(outcome.out.endsWith(QStringLiteral("已导入 1 台，跳过 1 台\n")));
        else
            QCOMPARE(outcome.err, QStringLiteral("已取消，没有导入任何内容\n"));
    }

    void failuresGoToStandardError_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addRow("not a backup")
            << QStringList{"import", "notes.txt", "--yes"} << 1
            << "导入失败：无法读取备份文件，请确认它是 Tidewick 导出的 JSON 文件。\n";
        QTest::addRow("missing ssh config")
            << QStringList{"import-ssh-config", "--yes"} << 1
            << "没有找到 ~/.ssh/config 文件。可以先创建一个，再回到这里导入。\n";
        QTest::addRow("export into a missing folder")
            << QStringList{"export", "missing/backup.json"} << 1 << "";
        QTest::addRow("unknown command") << QStringList{"restore", "x"} << 2 << "";
        QTest::addRow("missing file name") << QStringList{"import"} << 2 << "";
    }
    void failuresGoToStandardError()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, message);
        addServer(QStringLiteral("web"));
        QFile notes(m_environment->path("notes.txt"));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("今天的笔记");
        notes.close();
        QVERIFY(QDir::setCurrent(m_environment->root()));

        const Outcome outcome = tidewick(arguments);
        QCOMPARE(outcome.status, status);
        if (!message.isEmpty())
            QCOMPARE(outcome.err, message);
        QVERIFY(!outcome.err.isEmpty());
        QCOMPARE(serverCount(), 1);
    }

    void importsTheSSHConfig()
    {
        addServer(QStringLiteral("web")); // root@10.0.0.5:22
        QVERIFY(QDir().mkpath(m_environment->path(".ssh")));
        QFile config(m_environment->path(".ssh/config"));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(
            "Host old\n  HostName 10.0.0.5\n  User root\nHost db\n  HostName 10.0.0.7\n  User deploy\n"
            "  Port 2222\n  IdentityFile ~/.ssh/id_db\n");
        config.close();

        const Outcome outcome = tidewick({QStringLiteral("import-ssh-config"), QStringLiteral("--yes")});
        QCOMPARE(outcome.status, 0);
        QCOMPARE(outcome.out,
                 QStringLiteral("db\tdeploy@10.0.0.7 · 2222\t~/.ssh/id_db\n已有 1 台相同的服务器，将跳过。\n"
                                "新增 1 台，跳过 1 台\n"));
        QCOMPARE(serverCount(), 2);
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
