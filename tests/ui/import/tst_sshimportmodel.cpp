/*
 * Drives SSHImportModel through its stages (loading, ready, failed, done) against a config file
 * written into a fresh test environment and a real store file opened for each test. init builds
 * the environment, store and model and hands the model the store's main context; cleanup tears
 * them down, so each test starts with no config and an empty store. Each test writes a config with
 * writeConfig, calls load to read it into rows, then performImport to save them. It then checks
 * the stage, the row maps from hosts and the texts the sheet shows, and reopens the store file to
 * see what reached disk.
 */
#include "StoreFixture.h"
#include "TestEnvironment.h"
#include "ui/import/SSHImportModel.h"

// The SSH import sheet's stages over a temporary ~/.ssh/config and a real store file.
class TestSSHImportModel : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_environment;
    std::unique_ptr<ModelContainer> m_container;
    // Raw pointer held here: created in init and deleted in cleanup, so no model outlives its
    // test.
    SSHImportModel *m_model = nullptr;

    void writeConfig(const QByteArray &text)
    {
        // The config lives under .ssh in the test environment, so the folder is made first; mkpath
        // does nothing if it already exists.
        QDir().mkpath(m_environment->path(QStringLiteral(".ssh")));
        QFile file(m_environment->path(QStringLiteral(".ssh/config")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The QFile closes when it leaves scope, so the text is on disk before load reads it;
        // Truncate makes a second call replace the file rather than append to it.
        file.write(text);
    }

    // Collects each row's alias in the order hosts() returns them, so tests can check both which
    // entries were kept and their order.
    static QStringList aliases(const SSHImportModel &model)
    {
        QStringList names;
        for (const QVariant &row : model.hosts())
            names << row.toMap().value(QStringLiteral("alias")).toString();
        return names;
    }

    // Two concrete hosts plus a wildcard Host *; the tests expect the wildcard to be left out, so
    // this config yields two rows.
    static constexpr const char *twoHosts = "Host web\n  HostName 192.0.2.10\n  User deploy\n  Port 2222\n"
                                            "  IdentityFile ~/.ssh/id_web\n"
                                            "Host db\n  HostName 192.0.2.20\n  User root\n"
                                            "Host *\n  User nobody\n";

private slots:
    void init()
    {
        m_environment = std::make_unique<TestEnvironment>();
        m_container = openStore(m_environment->path(QStringLiteral("store.sqlite")));
        m_model = new SSHImportModel(this);
        m_model->setContext(m_container->mainContext());
    }
    void cleanup()
    {
        // The model is deleted before the container because it holds the container's context.
        delete m_model;
        m_container.reset();
    }

    void readyListsTheHostsAndImportsThem()
    {
        writeConfig(twoHosts);
        // A model that has not loaded yet reports loading.
        QCOMPARE(m_model->stage(), SSHImportModel::Stage::loading);
        m_model->load();
        QCOMPARE(m_model->stage(), SSHImportModel::Stage::ready);
        QCOMPARE(aliases(*m_model), (QStringList{"web", "db"}));
        const QVariantMap web = m_model->hosts().first().toMap();
        QCOMPARE(web.value(QStringLiteral("address")).toString(), QStringLiteral("deploy@192.0.2.10 · 2222"));
        QCOMPARE(web.value(QStringLiteral("identityFile")).toString(), QStringLiteral("~/.ssh/id_web"));
        // db has no IdentityFile, so its row carries an empty string.
        QCOMPARE(m_model->hosts().last().toMap().value(QStringLiteral("identityFile")).toString(), QString());
        QCOMPARE(m_model->skippedText(), QString());
        // The button counts the rows: two hosts give 2.
        QCOMPARE(m_model->importButtonText(), QStringLiteral("导入 2 台"));

        m_model->performImport();
        QCOMPARE(m_model->stage(), SSHImportModel::Stage::done);
        QCOMPARE(m_model->doneText(), QStringLiteral("新增 2 台，跳过 0 台"));
        // A second container on the same file sees two servers, so the import was saved and not
        // only inserted into the context.
        auto reopened = openStore(m_environment->path(QStringLiteral("store.sqlite")));
        QCOMPARE(reopened->mainContext()->fetch<Server>()->size(), 2);

        // Done is final: pressing again adds nothing.
        m_model->performImport();
        QCOMPARE(m_container->mainContext()->fetch<Server>()->size(), 2);
    }

    // A row says which jump host its server goes through, and when a ProxyJump cannot be kept.
    void rowsNameTheirJumpHost()
    {
        writeConfig("Host web\n  HostName 10.0.0.5\n  ProxyJump ops@192.0.2.1:2200\n"
                    "Host loop\n  ProxyJump loop\nHost db\n");
        m_model->load();
        QCOMPARE(aliases(*m_model), (QStringList{"web", "loop", "db", "ops@192.0.2.1:2200"}));
        QStringList routes;
        QList<bool> problems;
        for (const QVariant &row : m_model->hosts()) {
            routes << row.toMap().value(QStringLiteral("route")).toString();
            problems << row.toMap().value(QStringLiteral("routeIsProblem")).toBool();
        }
        // web names its jump host, loop's self-reference is flagged as a problem and imported as a
        // direct connection, and db and the added jump host have no route.
        QCOMPARE(routes, (QStringList{"经由 ops@192.0.2.1:2200", "ProxyJump 成环，将直连", "", ""}));
        QCOMPARE(problems, (QList<bool>{false, true, false, false}));
        QCOMPARE(m_model->importButtonText(), QStringLiteral("导入 4 台"));

        m_model->performImport();
        QCOMPARE(m_model->doneText(), QStringLiteral("新增 4 台，跳过 0 台"));
        const auto servers = m_container->mainContext()->fetch<Server>();
        for (const Server *server : *servers) {
            const QString through = server->jumpServer() ? server->jumpServer()->name() : QString();
            // Only web is linked to a jump server, and that server is the added row; loop was
            // stored without one.
            QCOMPARE(through, server->name() == u"web" ? QStringLiteral("ops@192.0.2.1:2200") : QString());
        }
    }

    void everyEntryPresentGivesImportZero()
    {
        writeConfig(twoHosts);
        m_model->load();
        m_model->performImport();
        // Loading again after the import finds both hosts already in the store.
        m_model->load();
        QCOMPARE(m_model->stage(), SSHImportModel::Stage::ready);
        // Entries already present are not listed as rows; they are counted in skippedText instead.
        QVERIFY(m_model->hosts().isEmpty());
        QCOMPARE(m_model->skippedText(), QStringLiteral("已有 2 台相同的服务器，将跳过。"));
        QCOMPARE(m_model->importButtonText(), QStringLiteral("导入 0 台"));
        m_model->performImport();
        QCOMPARE(m_model->stage(), SSHImportModel::Stage::done);
        // Importing zero rows still reaches done, and the two skipped entries appear in the
        // result.
        QCOMPARE(m_model->doneText(), QStringLiteral("新增 0 台，跳过 2 台"));
        QCOMPARE(m_container->mainContext()->fetch<Server>()->size(), 2);
    }

    void failedStages_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("message");
        // No config file at all, so writeConfig is not called for this row.
        QTest::addRow("no file") << QByteArray() << false
                                 << "没有找到 ~/.ssh/config 文件。可以先创建一个，再回到这里导入。";
        // A file whose only entry is a wildcard leaves nothing to import and fails with its own
        // message.
        QTest::addRow("only wildcards") << QByteArray("Host *\n  User nobody\n") << true
                                        << "SSH 配置文件里没有可导入的 Host 条目（含通配符的条目会被跳过）。";
    }

    void failedStages()
    {
        QFETCH(QByteArray, config);
        QFETCH(bool, present);
        QFETCH(QString, message);
        if (present)
            writeConfig(config);
        m_model->load();
        QCOMPARE(m_model->stage(), SSHImportModel::Stage::failed);
        QCOMPARE(m_model->message(), message);
        // Nothing is imported from a failed stage.
        m_model->performImport();
        QCOMPARE(m_model->stage(), SSHImportModel::Stage::failed);
    }

    void retryReadsTheEditedFile()
    {
        // No config has been written yet, so the first load fails.
        m_model->load();
        QCOMPARE(m_model->stage(), SSHImportModel::Stage::failed);
        writeConfig("Host web\n  HostName 192.0.2.10\n");
        m_model->load();
        QCOMPARE(m_model->stage(), SSHImportModel::Stage::ready);
        QCOMPARE(aliases(*m_model), QStringList{"web"});
        // A successful load clears the earlier failure message.
        QCOMPARE(m_model->message(), QString());

        writeConfig(twoHosts);
        // Each load rereads the file, replacing the rows from the previous read.
        m_model->load();
        QCOMPARE(aliases(*m_model), (QStringList{"web", "db"}));
    }

    void aFailedSaveIsReported()
    {
        writeConfig(twoHosts);
        m_model->load();
        // A trigger on the servers table makes every insert abort, so the save inside
        // performImport fails after load has succeeded.
        QVERIFY(executeSql(
            m_environment->path(QStringLiteral("store.sqlite")),
            "CREATE TRIGGER refuse BEFORE INSERT ON servers BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        m_model->performImport();
        QCOMPARE(m_model->stage(), SSHImportModel::Stage::failed);
        QVERIFY(m_model->message().startsWith(QStringLiteral("导入失败：")));
        // The failed save leaves no servers in the live context either.
        QVERIFY(m_container->mainContext()->fetch<Server>()->isEmpty());
    }
};

QTEST_MAIN(TestSSHImportModel)
#include "tst_sshimportmodel.moc"
