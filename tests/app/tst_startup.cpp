/*
 * Runs the built executable named by TIDEWICK_BINARY as a child process inside a throwaway
 * TestEnvironment. headless() points HOME and the XDG folders into that environment, so the store
 * the app opens is the one the tests prepare beforehand and query afterwards. Some tests wait for
 * the process to exit and check its status, stderr and the store file's bytes. Others leave it
 * running and watch it from outside: they poll the store with queryInteger/queryText or read lines
 * it prints through awaitLine, then kill it.
 */
#include "StoreFixture.h"
#include "TestEnvironment.h"
#include "services/BackupService.h"

#include <QDeadlineTimer>
#include <QProcess>

// The real executable: it refuses a store it cannot open with a clear message and status 1,
// leaving the file exactly as it was, and otherwise starts, repairs and seeds its store.
class TestStartup : public QObject {
    Q_OBJECT

private:
    // Removing DISPLAY and WAYLAND_DISPLAY keeps the child away from any real display. The XDG
    // folders are redirected so that the app's data lands under environment.path("data"), where
    // the tests place the store file.
    static QProcessEnvironment headless(const TestEnvironment &environment)
    {
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        variables.remove(QStringLiteral("DISPLAY"));
        variables.remove(QStringLiteral("WAYLAND_DISPLAY"));
        variables.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        variables.insert(QStringLiteral("HOME"), environment.root());
        variables.insert(QStringLiteral("XDG_DATA_HOME"), environment.path("data"));
        variables.insert(QStringLiteral("XDG_CONFIG_HOME"), environment.path("config"));
        variables.insert(QStringLiteral("XDG_RUNTIME_DIR"), environment.path("runtime"));
        return variables;
    }

    // Reads the process's standard output up to a line equal to `expected`.
    static bool awaitLine(QProcess &process, const QByteArray &expected, int milliseconds)
    {
        // Lines that are already buffered are checked before any wait, and lines that do not match
        // are discarded. The single deadline bounds the total time across all waits rather than
        // each wait. The method returns false once the deadline has passed, or when
        // waitForReadyRead fails because time ran out or the process stopped.
        const QDeadlineTimer deadline(milliseconds);
        for (;;) {
            while (process.canReadLine()) {
                if (process.readLine().trimmed() == expected)
                    return true;
            }
            if (deadline.hasExpired() || !process.waitForReadyRead(int(deadline.remainingTime())))
                return false;
        }
    }

    // An unreadable or missing file yields an empty array, so comparing two such reads cannot tell
    // them apart.
    static QByteArray contents(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    // Help and the version need neither a display nor a store.
    void helpAndVersionPrintWithoutADisplay_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("expected");
        // Each row pairs an option with a fragment that standard output must contain; exit status
        // 0 is required for all of them.
        QTest::addRow("--help") << "--help"
                                << "用法：tidewick";
        QTest::addRow("-h") << "-h"
                            << "tidewick export 文件";
        QTest::addRow("--version") << "--version"
                                   << "tidewick 0.";
    }
    void helpAndVersionPrintWithoutADisplay()
    {
        QFETCH(QString, option);
        QFETCH(QString, expected);
        TestEnvironment environment;
        QProcessEnvironment variables = headless(environment);
        // The offscreen platform is removed as well, so the child has no display platform at all.
        variables.remove(QStringLiteral("QT_QPA_PLATFORM"));
        QProcess process;
        process.setProcessEnvironment(variables);
        process.start(QStringLiteral(TIDEWICK_BINARY), {option});
        QVERIFY(process.waitForFinished(20000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        QVERIFY2(QString::fromUtf8(process.readAllStandardOutput()).contains(expected),
                 qPrintable(QString::fromUtf8(process.readAllStandardError())));
        // No data folder may appear: printing help or the version must not create the store.
        QVERIFY(!QFile::exists(environment.path("data/Tidewick")));
    }

    void unopenableStoreEndsWithAMessage_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::addRow("damaged file") << "damaged"
                                      << "数据库文件已损坏";
        QTest::addRow("newer schema") << "newer"
                                      << "数据库由更新版本的 Tidewick 创建（数据版本 9）";
    }
    void unopenableStoreEndsWithAMessage()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        TestEnvironment environment;
        const QString path = environment.path("data/Tidewick/Tidewick.sqlite");
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        // The damaged file keeps a real SQLite header but is followed by filler bytes, so it looks
        // like a database yet cannot be read. The other case is a valid database whose
        // user_version of 9 is what the expected message names.
        if (kind == "damaged") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray("SQLite format 3").append(QByteArray(5000, '\x7f')));
        } else {
            QVERIFY(executeSql(path, "CREATE TABLE t (x); PRAGMA user_version = 9;"));
        }
        // Snapshot of the exact bytes, compared after the refused start to prove the app wrote
        // nothing to the file.
        const QByteArray before = contents(path);

        QProcess app;
        app.setProcessEnvironment(headless(environment));
        app.start(QStringLiteral(TIDEWICK_BINARY), {});
        QVERIFY(app.waitForFinished(30000));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 1);
        const QString errors = QString::fromUtf8(app.readAllStandardError());
        QVERIFY2(errors.contains(QStringLiteral("无法打开本地数据库：") + reason), qPrintable(errors));
        QCOMPARE(contents(path), before);
    }

    void startsAndPreparesItsStore()
    {
        TestEnvironment environment;
        const QString path = environment.path("data/Tidewick/Tidewick.sqlite");
        {
            // The block closes this container before the app starts, so the child opens the store
            // alone.
            auto container = openStore(path);
            QVERIFY(container);
            auto *session = new SessionRecord; // left open by a crash
            session->setServer(new Server);
            container->mainContext()->insert(session);
            QVERIFY(container->mainContext()->save());
        }

        QProcess app;
        app.setProcessEnvironment(headless(environment));
        app.start(QStringLiteral(TIDEWICK_BINARY), {});
        QVERIFY(app.waitForStarted());
        // Polls for up to 30 seconds until the app has seeded four server groups, which shows it
        // opened and prepared the store.
        QTRY_COMPARE_WITH_TIMEOUT(queryInteger(path, "SELECT count(*) FROM serverGroups"), 4, 30000);
        // The never-ended record from the block above must now read interrupted.
        QCOMPARE(queryText(path, "SELECT endReasonRaw FROM sessionRecords"), QStringLiteral("interrupted"));
        // The app must still be running after preparing its store; it is then killed, because it
        // would not exit by itself.
        QVERIFY(app.state() == QProcess::Running);
        app.kill();
        QVERIFY(app.waitForFinished());
    }

    // Servers that `tidewick import` adds in another process appear in the running window's list,
    // and starting the window warns about nothing (the store watch is a timer: one started before
    // the application object never runs). The list is read inside the real process by a small Qt
    // plugin that prints its row count at every change.
    void windowShowsServersImportedMeanwhile()
    {
        TestEnvironment environment;
        {
            // One existing server makes the plugin's first report "servers 1", so the import's
            // three servers should bring the count to four.
            auto container = openStore(environment.path("data/Tidewick/Tidewick.sqlite"));
            QVERIFY(container);
            auto *server = new Server;
            server->setName(QStringLiteral("已有"));
            container->mainContext()->insert(server);
            QVERIFY(container->mainContext()->save());
        }
        BackupDocument document;
        document.exportedAt = QDateTime::currentDateTimeUtc();
        for (const QString &name :
             {QStringLiteral("导入-1"), QStringLiteral("导入-2"), QStringLiteral("导入-3")}) {
            ServerDTO server;
            server.id = QUuid::createUuid();
            server.name = name;
            server.host = QStringLiteral("10.0.0.6");
            server.port = 22;
            server.username = QStringLiteral("root");
            server.environment = QStringLiteral("dev");
            server.authMode = QStringLiteral("keyAgent");
            server.createdAt = server.updatedAt = document.exportedAt;
            document.servers << server;
        }
        const QString backup = environment.path("backup.json");
        QFile file(backup);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The backup goes through the same encoder the app uses, so the import reads a genuine
        // backup document.
        file.write(BackupService::encode(document));
        file.close();

        QProcessEnvironment variables = headless(environment);
        // Loads the test plugin "listwatch" from the test plugin folder into the running app; the
        // later import process does not get it.
        variables.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(TIDEWICK_TEST_PLUGINS));
        variables.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("listwatch"));
        QProcess app;
        app.setProcessEnvironment(variables);
        app.start(QStringLiteral(TIDEWICK_BINARY), {});
        const bool started = awaitLine(app, "servers 1", 30000);
        // Stderr read up to now is kept and extended after the kill, so the final checks see
        // everything the window printed.
        QByteArray errors = app.readAllStandardError();
        QVERIFY2(started, errors.constData());

        QProcess import;
        import.setProcessEnvironment(headless(environment));
        import.start(QStringLiteral(TIDEWICK_BINARY),
                     {QStringLiteral("import"), backup, QStringLiteral("--yes")});
        QVERIFY(import.waitForFinished(30000));
        QVERIFY2(import.exitCode() == 0, import.readAllStandardError().constData());
        // Only 2 seconds are allowed for the running window to notice the import and list 1 + 3 =
        // 4 servers.
        const bool shown = awaitLine(app, "servers 4", 2000);
        app.kill();
        QVERIFY(app.waitForFinished());
        errors += app.readAllStandardError();
        QVERIFY2(shown, errors.constData());
        // Any text mentioning startTimer in the combined stderr counts as a warning and fails the
        // test.
        QVERIFY2(!errors.contains("startTimer"), errors.constData());
    }
};

// The test itself needs no widgets; the app's window runs only in the child process.
QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
