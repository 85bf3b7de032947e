#include "StoreFixture.h"
#include "TestEnvironment.h"
#include "services/BackupImportRun.h"
#include "services/BackupService.h"

#include <QSignalSpy>

// The window keeps working while a backup import runs in steps, and what it saves meanwhile is
// kept whatever becomes of the import: written to a real file apart from the import's transaction,
// once the import has committed or failed.
class TestSavesDuringImport : public QObject {
    Q_OBJECT

    static constexpr int importedServers = 2500; // two steps of servers
    // The import fails at this server, in its second step of servers, when the test asks.
    static constexpr const char *refusedImport = "导入-2400";

    std::unique_ptr<TestEnvironment> m_environment;
    QString m_path;
    std::unique_ptr<ModelContainer> m_container;

    ModelContext &context() { return *m_container->mainContext(); }

    Server *named(const QString &name)
    {
        const QList<Server *> servers = *context().fetch<Server>();
        for (Server *server : servers) {
            if (server->name() == name)
                return server;
        }
        return nullptr;
    }

    static BackupDocument backup()
    {
        BackupDocument document;
        document.exportedAt = QDateTime::currentDateTimeUtc();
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
            document.sessions.append({QUuid::createUuid(), document.exportedAt, std::nullopt, std::nullopt, 0,
                                      QStringLiteral("exited"), server.id});
            document.servers.append(std::move(server));
        }
        return document;
    }

    std::unique_ptr<BackupImportRun> startImport()
    {
        BackupDocument document = backup();
        auto plan = BackupService::makePlan(document, *context().fetch<Server>());
        return std::make_unique<BackupImportRun>(std::move(document), std::move(plan), context());
    }

    // Steps through the rest of the import; whether it committed.
    static bool finish(BackupImportRun &run)
    {
        for (;;) {
            auto stepped = run.step();
            if (!stepped)
                return false;
            if (*stepped)
                return true;
        }
    }

    static QStringList sortedNames(ModelContext &context)
    {
        QStringList names;
        const QList<Server *> servers = *context.fetch<Server>();
        for (const Server *server : servers)
            names << server->name();
        names.sort();
        return names;
    }

private slots:
    void init()
    {
        m_environment = std::make_unique<TestEnvironment>();
        m_path = m_environment->path(QStringLiteral("Tidewick.sqlite"));
        m_container = openStore(m_path);
        QVERIFY(m_container);
        for (const char *name : {"web", "db"}) {
            auto *server = new Server;
            server->setName(QString::fromUtf8(name));
            context().insert(server);
        }
        QVERIFY(context().save());
    }
    void cleanup() { m_container.reset(); }

    // change: what the window saves after the import's first step of servers; check: a count in
    // the file afterwards, and what it must be.
    void saveIsKeptWhateverBecomesOfTheImport_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("importFails");
        QTest::addColumn<QByteArray>("check");
        QTest::addColumn<qint64>("expected");
        const QByteArray renamed = "SELECT count(*) FROM servers WHERE name = 'web-改'";
        const QByteArray added = "SELECT count(*) FROM servers WHERE name = '新增'";
        const QByteArray deleted = "SELECT count(*) FROM servers WHERE name = 'db'";
        const QByteArray editedImport = "SELECT count(*) FROM servers WHERE name = '导入-0-改'";
        const QByteArray webSessions = "SELECT count(*) FROM sessionRecords WHERE serverPk = (SELECT pk FROM "
                                       "servers WHERE name = 'web')";
        const QByteArray sessions = "SELECT count(*) FROM sessionRecords";
        for (const bool fails : {false, true}) {
            const char *ending = fails ? "import fails" : "import commits";
            QTest::addRow("rename, %s", ending) << "rename" << fails << renamed << qint64(1);
            QTest::addRow("add, %s", ending) << "add" << fails << added << qint64(1);
            QTest::addRow("delete, %s", ending) << "delete" << fails << deleted << qint64(0);
            QTest::addRow("session of a stored server, %s", ending)
                << "session of web" << fails << webSessions << qint64(1);
        }
        // An imported server goes with a failed import, and what was saved of it with it.
        QTest::addRow("edit an imported server, import commits")
            << "edit import" << false << editedImport << qint64(1);
        QTest::addRow("edit an imported server, import fails")
            << "edit import" << true << editedImport << qint64(0);
        QTest::addRow("session of an imported server, import fails")
            << "session of import" << true << sessions << qint64(0);
    }
    void saveIsKeptWhateverBecomesOfTheImport()
    {
        QFETCH(QString, change);
        QFETCH(bool, importFails);
        QFETCH(QByteArray, check);
        QFETCH(qint64, expected);
        if (importFails) {
            QVERIFY(executeSql(
                m_path, QByteArray("CREATE TRIGGER refuse BEFORE INSERT ON servers WHEN NEW.name = '") +
                            refusedImport + "' BEGIN SELECT RAISE(ABORT, 'refused by test'); END;"));
        }
        auto run = startImport();
        QVERIFY(run->step()); // checks and locks
        QVERIFY(run->step()); // the first servers
        QVERIFY(named(QStringLiteral("导入-0")));

        if (change == QLatin1String("rename")) {
            named(QStringLiteral("web"))->setName(QStringLiteral("web-改"));
        } else if (change == QLatin1String("add")) {
            auto *server = new Server;
            server->setName(QStringLiteral("新增"));
            context().insert(server);
        } else if (change == QLatin1String("delete")) {
            context().remove(named(QStringLiteral("db")));
        } else if (change == QLatin1String("edit import")) {
            named(QStringLiteral("导入-0"))->setName(QStringLiteral("导入-0-改"));
        } else {
            auto *session = new SessionRecord;
            session->setStartedAt(QDateTime::currentDateTimeUtc());
            session->setServer(named(change == QLatin1String("session of web") ? QStringLiteral("web")
                                                                               : QStringLiteral("导入-1")));
            context().insert(session);
        }
        QSignalSpy failures(&context(), &ModelContext::heldSaveFailed);
        QVERIFY(context().save());

        QCOMPARE(finish(*run), !importFails);
        QCOMPARE(failures.count(), 0);
        QVERIFY(!context().hasChanges());
        QCOMPARE(queryInteger(m_path, check.constData()), expected);
        QCOMPARE(queryInteger(m_path, "SELECT count(*) FROM servers WHERE name LIKE '导入-%'"),
                 importFails ? 0 : importedServers);
        // The window shows what the file holds.
        const QStringList shown = sortedNames(context());
        m_container.reset();
        auto reopened = openStore(m_path);
        QVERIFY(reopened);
        QCOMPARE(shown, sortedNames(*reopened->mainContext()));
    }

    // The held save is written after the import; when the file refuses it, the window is told and
    // the change stays pending, as after any failed save.
    void failedHeldSaveIsReported()
    {
        QVERIFY(executeSql(m_path, "CREATE TRIGGER refuse BEFORE UPDATE ON servers WHEN NEW.name = '拒绝' "
                                   "BEGIN SELECT RAISE(ABORT, 'refused by test'); END;"));
        auto run = startImport();
        QVERIFY(run->step());
        named(QStringLiteral("web"))->setName(QStringLiteral("拒绝"));
        QSignalSpy failures(&context(), &ModelContext::heldSaveFailed);
        QVERIFY(context().save());
        QVERIFY(finish(*run));
        QCOMPARE(failures.count(), 1);
        QVERIFY(failures.first().first().toString().contains(QLatin1String("refused by test")));
        QVERIFY(context().hasChanges());
        QCOMPARE(queryInteger(m_path, "SELECT count(*) FROM servers WHERE name = 'web'"), 1);
        QCOMPARE(queryInteger(m_path, "SELECT count(*) FROM servers WHERE name LIKE '导入-%'"),
                 importedServers);
    }

    // A locked save checks the store before it writes; during an import the store holds rows that
    // may yet go, so it is refused with the reason, and nothing of it is made.
    void lockedSaveIsRefusedDuringAnImport()
    {
        auto run = startImport();
        QVERIFY(run->step());
        bool ran = false;
        auto saved = context().saveLocked([&ran]() -> Expected<void, StoreError> {
            ran = true;
            return {};
        });
        QVERIFY(!saved);
        QCOMPARE(saved.error().kind(), StoreError::Kind::importing);
        QVERIFY(!ran);
        QVERIFY(finish(*run));
        QVERIFY(context().saveLocked([]() -> Expected<void, StoreError> { return {}; }));
    }
};

QTEST_GUILESS_MAIN(TestSavesDuringImport)
#include "tst_savesduringimport.moc"
