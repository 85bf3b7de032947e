/*
 * Exercises SettingsActions against real store files in a fresh test environment: exporting a
 * store to a backup file, importing it into another store through a confirmation step, and
 * reporting results and failures through the actions' toast. Store bundles a container, its main
 * context and an actions object that is told both the context and the file's path. Export and
 * import run asynchronously, so each call is followed by finish, which waits for busy to clear.
 * Import pauses in confirmingImport with a question until confirmImport or cancelImport. The last
 * tests cover the database path actions, toast timing under a test clock and the default export
 * file name.
 */
#include "StoreFixture.h"
#include "TestClock.h"
#include "TestEnvironment.h"
#include "ui/components/FeedbackToast.h"
#include "ui/settings/SettingsActions.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QRegularExpression>

// The settings window's actions against real store files: export, the confirmation, import.
class TestSettingsActions : public QObject {
    Q_OBJECT

    struct Store {
        std::unique_ptr<ModelContainer> container;
        ModelContext *context;
        SettingsActions actions;

        // container is declared before context, so it is opened first and context can be read from
        // it in the initializer list.
        explicit Store(const QString &path) : container(openStore(path)), context(container->mainContext())
        {
            actions.setContext(context);
            actions.setDatabaseLocation(path);
        }
        Server *addServer(const QString &name, int sessions = 0)
        {
            auto *server = new Server;
            server->setName(name);
            server->setHost(QStringLiteral("192.0.2.10"));
            server->setUsername(QStringLiteral("deploy"));
            context->insert(server);
            // Each session starts one second after the previous one and is tied to the new server.
            for (int i = 0; i < sessions; ++i) {
                auto *session = new SessionRecord;
                session->setStartedAt(utc("2026-03-01T08:00:00.000Z").addSecs(i));
                session->setEndReason(SessionEndReason::exited);
                session->setServer(server);
                context->insert(session);
            }
            return server;
        }
        QStringList serverNames() const
        {
            QStringList names;
            // The fetched list is kept: a range over a member of a temporary would dangle.
            const auto servers = context->fetch<Server>();
            for (Server *server : *servers)
                names << server->name();
            names.sort();
            return names;
        }
        QString toast() const { return actions.toast()->text(); }
        bool finish()
        {
            // Export and import complete after the call returns, so this spins the event loop
            // until busy clears, giving up after ten seconds.
            return QTest::qWaitFor([this] { return !actions.busy(); }, 10000);
        }
    };

    std::unique_ptr<TestEnvironment> m_environment;

    QString path(const QString &name) const { return m_environment->path(name); }

    // A backup of "alpha" with two session records and "beta" with none.
    QString exportedBackup()
    {
        // A store of its own in source.sqlite, so the target store in each test starts empty.
        Store source(path(QStringLiteral("source.sqlite")));
        source.addServer(QStringLiteral("alpha"), 2);
        source.addServer(QStringLiteral("beta"));
        // QVERIFY and QCOMPARE return with no value on failure, which a function returning QString
        // cannot do, so each check runs inside a lambda invoked on the spot.
        [&] { QVERIFY(source.context->save()); }();
        const QString file = path(QStringLiteral("backup.json"));
        source.actions.exportTo(QUrl::fromLocalFile(file));
        [&] { QVERIFY(source.finish()); }();
        [&] { QCOMPARE(source.toast(), QStringLiteral("备份已导出")); }();
        return file;
    }

private slots:
    // Each test gets a fresh environment, so file names can repeat across tests.
    void init() { m_environment = std::make_unique<TestEnvironment>(); }

    void exportWritesAPrivateFileThatImportsBack()
    {
        const QString file = exportedBackup();
        // The backup is readable and writable by its owner only.
        QCOMPARE(QFile::permissions(file), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ReadUser | QFileDevice::WriteUser);

        Store target(path(QStringLiteral("target.sqlite")));
        target.actions.importFrom(QUrl::fromLocalFile(file));
        // importFrom returns at once while the read is still running.
        QVERIFY(target.actions.busy());
        QVERIFY(target.finish());
        QVERIFY(target.actions.confirmingImport());
        target.actions.confirmImport();
        // Confirming closes the confirmation at once; the import itself then runs until finish.
        QVERIFY(!target.actions.confirmingImport());
        QVERIFY(target.finish());
        QCOMPARE(target.toast(), QStringLiteral("已导入 2 台，跳过 0 台"));
        // Reopening the file shows that both servers and alpha's two session records were saved.
        auto reopened = openStore(path(QStringLiteral("target.sqlite")));
        QCOMPARE(reopened->mainContext()->fetch<Server>()->size(), 2);
        QCOMPARE(reopened->mainContext()->fetch<SessionRecord>()->size(), 2);
    }

    void confirmationAndResultFollowThePlan_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("result");
        // The backup holds alpha with two sessions and beta with none, and a target server with
        // the same name is skipped; with no existing servers both are added along with alpha's
        // sessions.
        QTest::addRow("servers and sessions")
            << QStringList{} << "将新增 2 台服务器与 2 条连接记录。分组与标签按名称复用。"
            << "已导入 2 台，跳过 0 台";
        // alpha exists, so only beta is added and no session records come with it.
        QTest::addRow("servers without sessions")
            << QStringList{"alpha"} << "将新增 1 台服务器；1 台同名服务器将跳过。分组与标签按名称复用。"
            << "已导入 1 台，跳过 1 台";
        // beta exists, so alpha is added with its two sessions.
        QTest::addRow("sessions and a skipped name")
            << QStringList{"beta"}
            << "将新增 1 台服务器与 2 条连接记录；1 台同名服务器将跳过。分组与标签按名称复用。"
            << "已导入 1 台，跳过 1 台";
        QTest::addRow("nothing new") << QStringList{"alpha", "beta"}
                                     << "备份中没有可导入的服务器（2 台同名服务器已存在，将跳过）。"
                                     << "已导入 0 台，跳过 2 台";
    }

    void confirmationAndResultFollowThePlan()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, question);
        QFETCH(QString, result);
        const QString file = exportedBackup();
        Store target(path(QStringLiteral("target.sqlite")));
        for (const QString &name : existing)
            target.addServer(name);
        QVERIFY(target.context->save());

        target.actions.importFrom(QUrl::fromLocalFile(file));
        QVERIFY(target.finish());
        QCOMPARE(target.actions.importConfirmMessage(), question);
        target.actions.confirmImport();
        QVERIFY(target.finish());
        QCOMPARE(target.toast(), result);
        // Whatever was skipped, each name ends up in the store once: a skipped server is not
        // duplicated.
        QCOMPARE(target.serverNames(), (QStringList{"alpha", "beta"}));
    }

    void cancellingLeavesTheStoreUnchanged()
    {
        const QString file = exportedBackup();
        Store target(path(QStringLiteral("target.sqlite")));
        target.actions.importFrom(QUrl::fromLocalFile(file));
        QVERIFY(target.finish());
        QVERIFY(target.actions.confirmingImport());
        target.actions.cancelImport();
        QVERIFY(!target.actions.confirmingImport());
        // Cancelling also clears the question text.
        QCOMPARE(target.actions.importConfirmMessage(), QString());
        // The answer of a closed confirmation does nothing.
        target.actions.confirmImport();
        QVERIFY(target.serverNames().isEmpty());
        QCOMPARE(target.toast(), QString());
    }

    void aNewerFileEndsInAToastWithoutConfirmation()
    {
        const QString file = exportedBackup();
        QFile backup(file);
        QVERIFY(backup.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(backup.readAll());
        backup.close();
        // Rewrites the backup's version field from 1 to 2, allowing any spacing around the colon.
        text.replace(QRegularExpression(QStringLiteral("\"version\"\\s*:\\s*1")),
                     QStringLiteral("\"version\" : 2"));
        const QString newer = path(QStringLiteral("newer.json"));
        QFile out(newer);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(text.toUtf8());
        out.close();

        Store target(path(QStringLiteral("target.sqlite")));
        target.actions.importFrom(QUrl::fromLocalFile(newer));
        QVERIFY(target.finish());
        // A version the app cannot read ends the import before any confirmation is shown.
        QVERIFY(!target.actions.confirmingImport());
        QCOMPARE(
            target.toast(),
            QStringLiteral("导入失败：备份文件版本 v2 高于当前应用支持的 v1，请先升级 Tidewick 再导入。"));
    }

    void failuresOfTheFilesAreReported()
    {
        Store store(path(QStringLiteral("store.sqlite")));
        store.actions.importFrom(QUrl::fromLocalFile(path(QStringLiteral("missing.json"))));
        QVERIFY(store.finish());
        QVERIFY(store.toast().startsWith(QStringLiteral("导入失败：")));
        QVERIFY(!store.actions.confirmingImport());

        store.actions.exportTo(QUrl::fromLocalFile(path(QStringLiteral("no-such-folder/backup.json"))));
        QVERIFY(store.finish());
        QVERIFY(store.toast().startsWith(QStringLiteral("导出失败：")));
        // The toast carries a reason after the prefix, not only the prefix.
        QVERIFY(store.toast().size() > QStringLiteral("导出失败：").size());
    }

    void theDatabaseLocation()
    {
        Store store(path(QStringLiteral("store.sqlite")));
        QCOMPARE(store.actions.databasePathText(), path(QStringLiteral("store.sqlite")));
        store.actions.copyDatabasePath();
        QCOMPARE(QGuiApplication::clipboard()->text(), path(QStringLiteral("store.sqlite")));
        QCOMPARE(store.toast(), QStringLiteral("已复制数据库路径"));

        store.actions.setDatabaseLocation(QString());
        // With no location the path reads as unknown, and copying leaves the clipboard untouched.
        QCOMPARE(store.actions.databasePathText(), QStringLiteral("未知"));
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        store.actions.copyDatabasePath();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
        QCOMPARE(store.toast(), QStringLiteral("未找到数据库位置"));
        // The toast is cleared first, so the check below sees reveal's own message rather than the
        // one left by copy.
        store.actions.toast()->show(QString());
        store.actions.revealDatabase();
        QCOMPARE(store.toast(), QStringLiteral("未找到数据库位置"));
    }

    void aNewerToastReplacesTheOlderAndThenClears()
    {
        TestClock clock(QDateTime(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC));
        FeedbackToast toast;
        QSignalSpy changed(&toast, &FeedbackToast::textChanged);
        toast.show(QStringLiteral("备份已导出"));
        // Writing durationMs as D, the second message is shown at D/2 (integer division) and
        // replaces the first, giving two textChanged signals so far.
        clock.advance(std::chrono::milliseconds(FeedbackToast::durationMs / 2));
        toast.show(QStringLiteral("已复制数据库路径"));
        QCOMPARE(toast.text(), QStringLiteral("已复制数据库路径"));
        QCOMPARE(changed.size(), 2);
        // The older message's end passes; the newer one stays its own full time.
        clock.advance(std::chrono::milliseconds(FeedbackToast::durationMs - 1));
        QCOMPARE(toast.text(), QStringLiteral("已复制数据库路径"));
        // D/2 + D is exactly D after the second show, so the text clears now and emits a third
        // signal.
        clock.advance(std::chrono::milliseconds(1));
        QCOMPARE(toast.text(), QString());
        QCOMPARE(changed.size(), 3);
    }

    void theDefaultExportName()
    {
        // The day goes into the name zero-padded as year-month-day.
        QCOMPARE(SettingsActions::defaultExportName(QDate(2025, 3, 1)),
                 QStringLiteral("Tidewick-备份-2025-03-01.json"));
    }
};

QTEST_MAIN(TestSettingsActions)
#include "tst_settingsactions.moc"
