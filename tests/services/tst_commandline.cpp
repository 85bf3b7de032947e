/*
 * Runs the built tidewick executable as a child process with arguments and standard input, then
 * checks its exit status, its standard output and error, and the store and files it leaves behind.
 * Each test starts from a fresh TestEnvironment made in init. storePath, addServer and serverCount
 * seed or read the SQLite store under that environment before or after a run. Backup files are
 * written with BackupService::encode through the writeBackup pair, so the executable is fed what
 * the service itself produces. tidewicksAtOnce starts several runs before waiting on any, so the
 * concurrency tests make imports overlap on one store.
 */
#include "RealComponent.h"
#include "StoreFixture.h"
#include "TestEnvironment.h"
#include "persistence/TidewickMigrationPlan.h"
#include "services/BackupService.h"

#include <QProcess>
#include <QScopeGuard>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <unistd.h>

// The real executable driven from a terminal: export, import with and without confirmation, the
// ~/.ssh/config import, and a failure reported on standard error with a non-zero status.
class TestCommandLine : public QObject {
    Q_OBJECT

private:
    // Result of one run. Status stays -1 when the process fails to start or to finish in time, and
    // both texts are then empty; a crash also gives -1 but keeps whatever output was read.
    struct Outcome {
        int status = -1;
        QString out;
        QString err;
    };

    // Replaced by init before every test and data row, and in some tests partway through to switch
    // to a fresh home; every path helper reads the current one.
    std::unique_ptr<TestEnvironment> m_environment;

    // Runs tidewick without any display, in the test's own home folders.
    Outcome tidewick(const QStringList &arguments, const QByteArray &input = {})
    {
        QProcess process;
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        // Dropping the display variables means a pass proves the commands need no graphical
        // session; an inherited QT_QPA_PLATFORM is dropped too, so it cannot select a platform for
        // the child.
        variables.remove(QStringLiteral("DISPLAY"));
        variables.remove(QStringLiteral("WAYLAND_DISPLAY"));
        variables.remove(QStringLiteral("QT_QPA_PLATFORM"));
        process.setProcessEnvironment(variables);
        process.start(QStringLiteral(TIDEWICK_BINARY), arguments);
        // A start slower than 10 s or a run longer than 60 s returns the default Outcome with
        // status -1, which fails any status comparison in the callers.
        if (!process.waitForStarted(10000))
            return {};
        // Closing the write channel after the answer gives the child end of input. With an empty
        // answer a prompt therefore reads end of input at once instead of waiting.
        process.write(input);
        process.closeWriteChannel();
        if (!process.waitForFinished(60000))
            return {};
        // Mapping an abnormal exit to -1 keeps a crash from passing as status 0 or 1.
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    // Starts every run before waiting for any, as commands typed in several terminals at once.
    static QList<Outcome> tidewicksAtOnce(const QList<QStringList> &runs)
    {
        // QProcess can be neither copied nor moved, so each one is held by unique_ptr and keeps
        // its address while the vector grows.
        std::vector<std::unique_ptr<QProcess>> processes;
        for (const QStringList &arguments : runs) {
            processes.push_back(std::make_unique<QProcess>());
            // No environment is set and nothing is written to standard input, so these runs
            // inherit the test's environment and rely on --yes to skip the prompt.
            processes.back()->start(QStringLiteral(TIDEWICK_BINARY), arguments);
        }
        QList<Outcome> outcomes;
        for (const auto &process : processes) {
            // Waiting in start order is enough, since a process that has already finished returns
            // at once. If any run exceeds 60 s the whole list comes back empty, which the callers'
            // size check of 2 catches.
            if (!process->waitForFinished(60000))
                return {};
            outcomes.append({process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1,
                             QString::fromUtf8(process->readAllStandardOutput()),
                             QString::fromUtf8(process->readAllStandardError())});
        }
        return outcomes;
    }

    QString storePath() const { return m_environment->path("data/Tidewick/Tidewick.sqlite"); }

    void addServer(const QString &name, const QString &notes = {})
    {
        // QVERIFY inside this helper returns only from the helper. The test records the failure
        // but carries on after the call.
        auto store = openStore(storePath());
        QVERIFY(store);
        auto *server = new Server;
        server->setName(name);
        server->setHost(QStringLiteral("10.0.0.5"));
        server->setUsername(QStringLiteral("root"));
        server->setNotes(notes);
        store->mainContext()->insert(server);
        QVERIFY(store->mainContext()->save());
    }

    qint64 serverCount() const { return queryInteger(storePath(), "SELECT count(*) FROM servers"); }

    static ServerDTO serverDTO(const QString &name)
    {
        ServerDTO server;
        server.id = QUuid::createUuid();
        server.name = name;
        server.host = QStringLiteral("10.0.0.6");
        server.port = 22;
        server.username = QStringLiteral("root");
        server.environment = QStringLiteral("prod");
        server.authMode = QStringLiteral("keyAgent");
        server.createdAt = server.updatedAt = QDateTime::currentDateTimeUtc();
        return server;
    }

    QString writeBackup(const QString &name, const QList<ServerDTO> &servers, int sessionsEach = 0)
    {
        BackupDocument document;
        document.exportedAt = QDateTime::currentDateTimeUtc();
        document.servers = servers;
        for (const ServerDTO &server : servers) {
            // Adds sessionsEach exited session records per server, each pointing at that server's
            // id. For example, 300 servers with 20 each make 6000 records.
            for (int i = 0; i < sessionsEach; ++i)
                document.sessions.append({QUuid::createUuid(), document.exportedAt, document.exportedAt, 0, 0,
                                          QStringLiteral("exited"), server.id});
        }
        return writeBackup(name, document);
    }

    QString writeBackup(const QString &name, const BackupDocument &document)
    {
        // Returns the full path inside the environment, or an empty string when the file cannot be
        // opened.
        const QString file = m_environment->path(name);
        QFile output(file);
        if (!output.open(QIODevice::WriteOnly))
            return {};
        output.write(BackupService::encode(document));
        return file;
    }

private slots:
    // QTest calls init before each test function and before each data row, so every row also
    // starts in its own empty home.
    void init() { m_environment = std::make_unique<TestEnvironment>(); }

    void exportAndImportBetweenTwoHomes()
    {
        // Chinese server and file names check that non-ASCII names survive both the export and the
        // import.
        addServer(QStringLiteral("上海-01"));
        const QString file = m_environment->path("备份.json");
        const Outcome exported = tidewick({QStringLiteral("export"), file});
        QCOMPARE(exported.status, 0);
        QCOMPARE(exported.out, QStringLiteral("备份已导出\n"));
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY(BackupService::decode(written.readAll()));
        struct stat status {};
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &status), 0);
        QCOMPARE(status.st_mode & 0777, 0600u); // the whole inventory: private like the store

        // std::exchange keeps the first home alive in firstHome while m_environment points at a
        // new one. The exported file therefore still exists when the second home imports it.
        const auto firstHome =
            std::exchange(m_environment, std::make_unique<TestEnvironment>()); // another user's
        const Outcome imported = tidewick({QStringLiteral("import"), file, QStringLiteral("--yes")});
        QCOMPARE(imported.status, 0);
        // The new home holds no servers, so 1 is added and 0 skipped. With --yes the summary is
        // printed but no question is asked.
        QCOMPARE(imported.out,
                 QStringLiteral("将新增 1 台服务器。分组与标签按名称复用。\n已导入 1 台，跳过 0 台\n"));
        QCOMPARE(queryText(storePath(), "SELECT name FROM servers"), QStringLiteral("上海-01"));
    }

    // A disk without room for the new backup: the export says so, fails, and the backup that was
    // already there stays whole, with no temporary file left beside it.
    void exportToAFullDiskKeepsTheEarlierFile()
    {
        // Only root can mount, so any other user skips this test through REQUIRE_REAL_COMPONENT.
        REQUIRE_REAL_COMPONENT(::getuid() == 0 ? QString()
                                               : QStringLiteral("mounting a small tmpfs needs root"));
        const QString disk = m_environment->path("small-disk");
        QVERIFY(QDir().mkpath(disk));
        // The 256 KB tmpfs holds the first export of one small server but not the later one
        // carrying the long notes.
        QCOMPARE(
            QProcess::execute(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=256k", "tmpfs", disk}), 0);
        // The guard unmounts on every way out of the test, including a failed QCOMPARE that
        // returns early.
        const auto unmount = qScopeGuard([&] { QProcess::execute(QStringLiteral("umount"), {disk}); });
        const QString file = disk + QStringLiteral("/backup.json");
        addServer(QStringLiteral("web"));
        QCOMPARE(tidewick({QStringLiteral("export"), file}).status, 0);
        QFile earlier(file);
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        const QByteArray earlierBytes = earlier.readAll();
        earlier.close();

        addServer(QStringLiteral("db"), QString(200000, QChar(u'记'))); // 600 KB of notes
        const Outcome outcome = tidewick({QStringLiteral("export"), file});
        QCOMPARE(outcome.status, 1);
        QCOMPARE(outcome.out, QString());
        QCOMPARE(outcome.err, QStringLiteral("导出失败：No space left on device\n"));
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        QCOMPARE(earlier.readAll(), earlierBytes);
        // Listing hidden entries too catches a leftover temporary file with a dot name;
        // backup.json must be the only file left.
        QCOMPARE(QDir(disk).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("backup.json")});
    }

    // The export goes where the person pointed: through a link to the file it leads to, the link
    // staying a link. A device, a FIFO or a folder is refused with the reason and left as it was;
    // a link is never followed into replacing a device (as root, the system's /dev/null).
    void exportWritesThroughLinksAndRefusesSpecialFiles_data()
    {
        QTest::addColumn<QString>("kind");
        // Each row sets up one kind of entry at the export path, and an empty err column means the
        // export should succeed.
        QTest::addColumn<QString>("err"); // empty: exported
        const QString special = QStringLiteral("导出失败：这不是普通文件（可能是管道或设备），不能写入\n");
        QTest::addRow("link to a file") << "link"
                                        << "";
        QTest::addRow("link to a link to a new name") << "dangling"
                                                      << "";
        QTest::addRow("link to a device") << "device" << special;
        QTest::addRow("FIFO") << "fifo" << special;
        QTest::addRow("folder") << "folder" << QStringLiteral("导出失败：这是一个文件夹，不是文件\n");
    }
    void exportWritesThroughLinksAndRefusesSpecialFiles()
    {
        QFETCH(QString, kind);
        QFETCH(QString, err);
        // Only the device row needs root to run mknod; every other row runs for any user.
        REQUIRE_REAL_COMPONENT(kind != "device" || ::getuid() == 0
                                   ? QString()
                                   : QStringLiteral("making a device node needs root"));
        addServer(QStringLiteral("web"));
        const QString path = m_environment->path("backup.json");
        const QString target = m_environment->path("kept/backup.json");
        QVERIFY(QDir().mkpath(m_environment->path("kept")));
        const QByteArray name = QFile::encodeName(path);
        if (kind == "link") {
            QFile earlier(target);
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("earlier");
            earlier.close();
            QVERIFY(QFile::link(QStringLiteral("kept/backup.json"), path)); // relative, as ln -s makes it
        } else if (kind == "dangling") {
            // path leads to hop, and hop leads to target, which does not exist yet. The export
            // must follow both links and create the file at the end of the chain.
            QVERIFY(QFile::link(m_environment->path("hop"), path));
            QVERIFY(QFile::link(target, m_environment->path("hop")));
        } else if (kind == "device") {
            // A twin of /dev/null in the test's own folder.
            QCOMPARE(::mknod(QFile::encodeName(target).constData(), S_IFCHR | 0666, makedev(1, 3)), 0);
            // path is a link to the character device, so following it blindly would write the
            // backup into the device.
            QVERIFY(QFile::link(target, path));
        } else if (kind == "fifo") {
            QCOMPARE(::mkfifo(name.constData(), 0600), 0);
        } else {
            // In this row a folder sits at the export path itself.
            QVERIFY(QDir().mkpath(path));
        }
        struct stat before {};
        // lstat describes the entry at path itself rather than what a link leads to, so before and
        // after compare the link, FIFO or folder.
        QCOMPARE(::lstat(name.constData(), &before), 0);

        const Outcome outcome = tidewick({QStringLiteral("export"), path});
        struct stat after {};
        QCOMPARE(::lstat(name.constData(), &after), 0);
        QCOMPARE(after.st_mode & S_IFMT, before.st_mode & S_IFMT); // a link stays a link, a FIFO a FIFO
        // An unchanged inode shows the entry was left in place, not replaced by a new file renamed
        // over it.
        QCOMPARE(after.st_ino, before.st_ino);
        if (!err.isEmpty()) {
            QCOMPARE(outcome.status, 1);
            QCOMPARE(outcome.err, err);
            if (kind == "device") {
                struct stat device {};
                // The node at the target must still be a character device and must not have been
                // replaced by a regular file.
                QCOMPARE(::lstat(QFile::encodeName(target).constData(), &device), 0);
                QVERIFY(S_ISCHR(device.st_mode));
            }
            return;
        }
        QCOMPARE(outcome.status, 0);
        // Success is checked at the link's target. In the link row this replaces the text
        // "earlier"; in the dangling row it is a newly created file.
        QFile written(target);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const auto document = BackupService::decode(written.readAll());
        QVERIFY(document);
        QCOMPARE(document->servers.size(), 1);
    }

    void importAsksFirst_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("servers");
        // Only "y" plus a newline imports. "n" and end of input both cancel with status 1, leaving
        // the seeded web as the only server.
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
        // The second entry reuses the first's fields with a new id and the name web. That name
        // matches the seeded server, so this is the entry skipped by name.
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
        // The question ends without a newline, so startsWith checks the plan and prompt, and the
        // outcome line that follows is checked on its own below.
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
        // Rows with an empty message pin only the status; for them the test just requires standard
        // error to be non-empty.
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
        // The relative names notes.txt and missing/backup.json resolve against the current folder.
        // The child inherits that folder, which is set here to the environment root.
        QVERIFY(QDir::setCurrent(m_environment->root()));

        const Outcome outcome = tidewick(arguments);
        QCOMPARE(outcome.status, status);
        if (!message.isEmpty())
            QCOMPARE(outcome.err, message);
        QVERIFY(!outcome.err.isEmpty());
        // After any of these failures the store still holds only the seeded server.
        QCOMPARE(serverCount(), 1);
    }

    // Two imports of different files at the same time, as two terminals would run them.
    void concurrentImportsBothSucceed()
    {
        addServer(QStringLiteral("web"));
        QStringList files;
        for (const QString &prefix : {QStringLiteral("甲"), QStringLiteral("乙")}) {
            QList<ServerDTO> servers;
            // Two files of 300 servers with 20 sessions each give 600 new servers plus web, 601 in
            // all, and 2 × 300 × 20 = 12000 session records.
            for (int i = 0; i < 300; ++i)
                servers << serverDTO(QStringLiteral("%1-%2").arg(prefix).arg(i));
            files << writeBackup(prefix + QStringLiteral(".json"), servers, 20);
        }
        const QList<Outcome> outcomes =
            tidewicksAtOnce({{QStringLiteral("import"), files[0], QStringLiteral("--yes")},
                             {QStringLiteral("import"), files[1], QStringLiteral("--yes")}});
        QCOMPARE(outcomes.size(), 2);
        for (const Outcome &outcome : outcomes)
            QVERIFY2(outcome.status == 0, qPrintable(outcome.err));
        QCOMPARE(serverCount(), 601);
        QCOMPARE(queryInteger(storePath(), "SELECT count(*) FROM sessionRecords"), 12000);
    }

    // Two imports on a home that has no store yet both create it; whichever is second finds it
    // made. Repeated on fresh homes, so that the two openings really meet.
    void firstImportsOnAFreshHomeCreateTheStoreOnce()
    {
        // Each round uses a new home with no store, so both imports race to create it. Ten rounds
        // make it likely that the two openings overlap at least once.
        for (int round = 0; round < 10; ++round) {
            m_environment = std::make_unique<TestEnvironment>();
            const QString first = writeBackup(QStringLiteral("甲.json"), {serverDTO(QStringLiteral("甲"))});
            const QString second = writeBackup(QStringLiteral("乙.json"), {serverDTO(QStringLiteral("乙"))});
            const QList<Outcome> outcomes =
                tidewicksAtOnce({{QStringLiteral("import"), first, QStringLiteral("--yes")},
                                 {QStringLiteral("import"), second, QStringLiteral("--yes")}});
            QCOMPARE(outcomes.size(), 2);
            for (const Outcome &outcome : outcomes)
                QVERIFY2(outcome.status == 0,
                         qPrintable(QStringLiteral("round %1: %2").arg(round).arg(outcome.err)));
            // An integrity check of "ok" and a user_version equal to the current migration number
            // show the store was created and migrated to the expected schema despite the race.
            QCOMPARE(queryText(storePath(), "PRAGMA integrity_check"), QStringLiteral("ok"));
            QCOMPARE(queryInteger(storePath(), "PRAGMA user_version"),
                     TidewickMigrationPlan::current().number);
            QCOMPARE(queryInteger(storePath(), "SELECT count(DISTINCT name) FROM servers"), 2);
            QCOMPARE(serverCount(), 2);
        }
    }

    // The same backup imported twice at once: its servers, groups and tags arrive once. A server's
    // identifier names its password in the keyring, so two servers must never share one.
    void concurrentImportsOfOneFileAddItOnce()
    {
        for (int round = 0; round < 3; ++round) {
            m_environment = std::make_unique<TestEnvironment>();
            addServer(QStringLiteral("web"));
            BackupDocument document;
            document.exportedAt = QDateTime::currentDateTimeUtc();
            document.groups << GroupDTO{QUuid::createUuid(), QStringLiteral("生产"), 0, std::nullopt};
            document.tags << TagDTO{QUuid::createUuid(), QStringLiteral("数据库")};
            // All 1000 servers share the one group and the one tag, and each server has a single
            // session.
            for (int i = 0; i < 1000; ++i) {
                ServerDTO server = serverDTO(QStringLiteral("主机-%1").arg(i));
                server.groupID = document.groups.first().id;
                server.tagIDs = {document.tags.first().id};
                document.servers << server;
                document.sessions.append({QUuid::createUuid(), document.exportedAt, document.exportedAt, 0, 0,
                                          QStringLiteral("exited"), server.id});
            }
            const QStringList import{QStringLiteral("import"),
                                     writeBackup(QStringLiteral("备份.json"), document),
                                     QStringLiteral("--yes")};
            // Both runs get the same argument list, so they read the same file.
            const QList<Outcome> outcomes = tidewicksAtOnce({import, import});
            QCOMPARE(outcomes.size(), 2);
            for (const Outcome &outcome : outcomes)
                QVERIFY2(outcome.status == 0, qPrintable(outcome.err));
            // The expected counts are exactly one import's worth plus web: 1001 servers, 1000
            // sessions, 1 group, 1 tag and 1000 server-tag links.
            QCOMPARE(serverCount(), 1001);
            // Distinct ids equal to the row count mean no two servers share an identifier.
            QCOMPARE(queryInteger(storePath(), "SELECT count(DISTINCT id) FROM servers"), 1001);
            QCOMPARE(queryInteger(storePath(), "SELECT count(DISTINCT name) FROM servers"), 1001);
            QCOMPARE(queryInteger(storePath(), "SELECT count(*) FROM sessionRecords"), 1000);
            QCOMPARE(queryInteger(storePath(), "SELECT count(DISTINCT id) FROM sessionRecords"), 1000);
            QCOMPARE(queryInteger(storePath(), "SELECT count(*) FROM serverGroups"), 1);
            QCOMPARE(queryInteger(storePath(), "SELECT count(*) FROM tags"), 1);
            QCOMPARE(queryInteger(storePath(), "SELECT count(*) FROM serverTags"), 1000);
        }
    }

    // A FIFO would block the read for ever and /dev/zero would fill the memory: both are refused
    // at once, with the reason.
    void onlyRegularFilesAreImported_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addRow("FIFO") << "fifo";
        QTest::addRow("link to /dev/zero") << "zero";
    }
    void onlyRegularFilesAreImported()
    {
        QFETCH(QString, kind);
        const QString path = m_environment->path("backup.json");
        if (kind == "fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        QProcess process;
        // QProcess is used directly here so the wait can be 10 s. If the child blocks on the file,
        // the failure message states why.
        process.start(QStringLiteral(TIDEWICK_BINARY),
                      {QStringLiteral("import"), path, QStringLiteral("--yes")});
        QVERIFY2(process.waitForFinished(10000), "the import waited on the file");
        QCOMPARE(process.exitCode(), 1);
        QCOMPARE(
            QString::fromUtf8(process.readAllStandardError()),
            QStringLiteral("导入失败：无法读取备份文件：这不是普通文件（可能是管道或设备），不能读取\n"));
    }

    // Names come from files; printed raw, an escape sequence would act on the user's terminal.
    void controlCharactersArePrintedVisibly()
    {
        // The name embeds ESC and BEL characters, and the host carries a NUL character.
        ServerDTO server = serverDTO(QStringLiteral("\x1b]52;c;ZXZpbA==\x07"
                                                    "db\x1b[2J"));
        server.host = QStringLiteral("10.0.0.5\u0000.evil");
        const Outcome outcome =
            tidewick({QStringLiteral("import"), writeBackup("evil.json", {server}), QStringLiteral("--yes")});
        QCOMPARE(outcome.status, 1);
        // The error shows each control character as \x escape text inside 「」. The rejection comes
        // from the host check, and nothing is stored.
        QCOMPARE(outcome.err,
                 QStringLiteral("导入失败：备份文件校验未通过：「\\x1B]52;c;ZXZpbA==\\x07db\\x1B[2J」"
                                "主机地址含有控制字符\n"));
        QCOMPARE(serverCount(), 0);
    }

    void importsTheSSHConfig()
    {
        addServer(QStringLiteral("web")); // root@10.0.0.5:22
        QVERIFY(QDir().mkpath(m_environment->path(".ssh")));
        QFile config(m_environment->path(".ssh/config"));
        QVERIFY(config.open(QIODevice::WriteOnly));
        // The entry "old" matches the seeded server's user and host, so it is skipped. db sets a
        // port and an identity file, and app sets a jump host through db.
        config.write(
            "Host old\n  HostName 10.0.0.5\n  User root\nHost db\n  HostName 10.0.0.7\n  User deploy\n"
            "  Port 2222\n  IdentityFile ~/.ssh/id_db\nHost app\n  HostName 10.0.0.8\n  User deploy\n"
            "  ProxyJump db\n");
        config.close();

        const Outcome outcome = tidewick({QStringLiteral("import-ssh-config"), QStringLiteral("--yes")});
        QCOMPARE(outcome.status, 0);
        // Each new entry is printed with tab-separated columns: the name, user@host · port, then
        // the identity file or the jump host. app has no Port line and shows 22.
        QCOMPARE(
            outcome.out,
            QStringLiteral("db\tdeploy@10.0.0.7 · 2222\t~/.ssh/id_db\napp\tdeploy@10.0.0.8 · 22\t经由 db\n"
                           "已有 1 台相同的服务器，将跳过。\n新增 2 台，跳过 1 台\n"));
        // The three servers are the seeded web plus db and app.
        QCOMPARE(serverCount(), 3);
    }
};

// The tests need no GUI, so they run under a QCoreApplication.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
