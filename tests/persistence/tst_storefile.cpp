/*
 * Checks how the store file is opened. It covers where the default file lies and with what
 * permissions, that an in-memory store writes nothing, and which files are refused with which
 * error kind while their bytes and mode stay unchanged. It also checks that duplicate identifiers
 * in an older file are repaired and that identifiers are stored as upper-case text. Each test gets
 * a fresh TestEnvironment from init, and every path comes from its path(). The helpers contents
 * and modeOf take the before-and-after readings that the refusal tests compare.
 */
#include "StoreFixture.h"
#include "TestEnvironment.h"
#include "persistence/TidewickMigrationPlan.h"

#include <QFileInfo>

#include <sys/stat.h>

namespace {

// Gives an empty array when the file cannot be opened, so a missing file and an empty one compare
// the same.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Masks to the permission bits only, so a regular file with mode 0100644 yields 0644, and a failed
// stat yields -1. stat follows symbolic links, so for a link this is the target's mode.
int modeOf(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

} // namespace

// Opening the store file: where it lies, who may read it, and files that must be refused untouched.
class TestStoreFile : public QObject {
    Q_OBJECT

private:
    // Replaced by init before each test, which destroys the previous environment.
    std::unique_ptr<TestEnvironment> m_environment;

    // Returns an empty path if the open fails or fewer bytes are written than given, which the
    // callers then check.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_environment->path(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return {};
        return path;
    }

private slots:
    void init() { m_environment = std::make_unique<TestEnvironment>(); }

    void newStoreIsPrivateAndVersioned()
    {
        QCOMPARE(Persistence::defaultStoreLocation(), m_environment->path("data/Tidewick/Tidewick.sqlite"));
        // With false the container is backed by the file at the default location, unlike the
        // in-memory container made with true below.
        auto container = Persistence::makeContainer(false);
        QVERIFY(container);
        const QString path = (*container)->storeLocation();
        QCOMPARE(path, Persistence::defaultStoreLocation());
        QCOMPARE(modeOf(QFileInfo(path).absolutePath()), 0700);
        QCOMPARE(modeOf(path), 0600);
        (*container)->mainContext()->insert(new Server);
        QVERIFY((*container)->mainContext()->save());
        // The -wal file only appears once a write goes through, so the insert and save must come
        // before this check.
        QCOMPARE(modeOf(path + "-wal"), 0600);
        QCOMPARE(queryInteger(path, "PRAGMA user_version"), TidewickMigrationPlan::current().number);
        QCOMPARE(QString::fromLatin1(TidewickMigrationPlan::current().identifier), QStringLiteral("1.1.0"));
    }

    void inMemoryStoreWritesNothing()
    {
        auto container = Persistence::makeContainer(true);
        QVERIFY(container);
        QVERIFY((*container)->storeLocation().isEmpty());
        (*container)->mainContext()->insert(new Server);
        QVERIFY((*container)->mainContext()->save());
        // The in-memory store must not even create the default data folder.
        QVERIFY(!QFileInfo::exists(m_environment->path("data/Tidewick")));
    }

    void unusableFilesAreRefusedUntouched_data()
    {
        // kind picks which unusable file the test builds, and expected is the error kind the open
        // must report for it.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<StoreError::Kind>("expected");
        QTest::addRow("text file") << "text" << StoreError::Kind::damaged;
        QTest::addRow("another program's database") << "foreign" << StoreError::Kind::damaged;
        QTest::addRow("written by a newer version") << "newer" << StoreError::Kind::newerSchema;
        QTest::addRow("truncated store") << "truncated" << StoreError::Kind::damaged;
        QTest::addRow("symbolic link to a text file") << "link" << StoreError::Kind::damaged;
        QTest::addRow("FIFO") << "fifo" << StoreError::Kind::cannotOpen;
    }
    void unusableFilesAreRefusedUntouched()
    {
        QFETCH(QString, kind);
        QFETCH(StoreError::Kind, expected);
        QString path;
        if (kind == "text") {
            path = writeFile("store.sqlite", QByteArray("这不是数据库\n").repeated(500));
        } else if (kind == "link") {
            const QString target = writeFile("notes.txt", QByteArray("这不是数据库\n").repeated(500));
            path = m_environment->path("store.sqlite");
            // chmod and stat below both follow this link, so the mode set and checked is that of
            // notes.txt.
            QVERIFY(QFile::link(target, path));
        } else if (kind == "fifo") {
            path = m_environment->path("store.sqlite");
            // A FIFO is never read for the before-snapshot, because opening it read-only would
            // block until a writer appears.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
        } else if (kind == "foreign" || kind == "newer") {
            path = m_environment->path("store.sqlite");
            auto database = SqliteDatabase::open(path);
            QVERIFY(database);
            const char *sql = kind == "foreign"
                                  ? "CREATE TABLE notes (body TEXT); INSERT INTO notes VALUES ('x');"
                                  : "CREATE TABLE future (x); PRAGMA user_version = 3;";
            // Both cases are valid SQLite files. foreign has only an unrelated table, and newer
            // claims schema version 3, which the error description must then mention.
            QVERIFY((*database)->execute(sql, StoreError::Kind::writeFailed));
        } else {
            path = m_environment->path("store.sqlite");
            {
                // The braces close this container before the file is cut, so nothing still holds
                // it open. 400 servers with 200-character notes give the file many pages, so
                // halving it loses real data.
                auto container = openStore(path);
                QVERIFY(container);
                for (int i = 0; i < 400; ++i) {
                    auto *server = new Server;
                    server->setNotes(QString(200, QLatin1Char('n')));
                    container->mainContext()->insert(server);
                }
                QVERIFY(container->mainContext()->save());
            }
            QVERIFY(QFile::resize(path, QFileInfo(path).size() / 2));
        }
        QVERIFY(!path.isEmpty());
        // Sets a known mode so the check after the refused open shows the open did not change it.
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0644) == 0);
        const QByteArray before = kind == "fifo" ? QByteArray() : contents(path);

        auto container = Persistence::openContainer(path);
        QVERIFY(!container);
        QCOMPARE(container.error().kind(), expected);
        QVERIFY(!container.error().description().isEmpty());
        if (kind != "fifo")
            QCOMPARE(contents(path), before);
        QCOMPARE(modeOf(path), 0644); // a refused file keeps the mode its owner gave it
        if (kind == "newer")
            QVERIFY(container.error().description().contains(QStringLiteral("3")));
    }

    // A file from before identifiers were unique may hold one identifier twice (two imports of one
    // backup at once wrote such files). It still opens: the oldest row keeps the identifier and the
    // later ones get fresh ones, with every row and relationship kept; from then on the file
    // refuses a second row with a taken identifier.
    void duplicateIdentifiersOfAnOlderFileAreMadeUnique()
    {
        const QString path = m_environment->path("store.sqlite");
        // The container is a temporary and is destroyed at once: it only lays down the current
        // schema before the raw SQL below edits the file.
        QVERIFY(openStore(path));
        const QByteArray twice = "11111111-2222-3333-4444-555555555555";
        // The unique indexes are dropped so that each table can take two rows with one identifier.
        // Rows with pk 2 point only at other pk 2 rows, and server 2 has two sessions, so the
        // relationship checks below can tell the rows apart.
        const QByteArray sql =
            "DROP INDEX serverGroupsById; DROP INDEX tagsById; DROP INDEX serversById; DROP INDEX "
            "sessionRecordsById;"
            "INSERT INTO serverGroups (pk, id, name, sortIndex) VALUES (1, 'ID', '生产', 0), (2, 'ID', "
            "'生产', 0);"
            "INSERT INTO tags (pk, id, name) VALUES (1, 'ID', 'db'), (2, 'ID', 'db');"
            "INSERT INTO servers (pk, id, name, host, domain, port, username, environmentRaw, authModeRaw, "
            "notes,"
            " owner, osVersion, region, createdAt, updatedAt, groupPk) VALUES"
            " (1, 'ID', 'web', 'h', '', 22, 'u', 'dev', 'password', '', '', '', '', 0, 0, 1),"
            " (2, 'ID', 'web', 'h', '', 22, 'u', 'dev', 'password', '', '', '', '', 0, 0, 2);"
            "INSERT INTO serverTags (serverPk, tagPk, position) VALUES (1, 1, 0), (2, 2, 0);"
            "INSERT INTO sessionRecords (pk, id, serverPk, startedAt, endReasonRaw) VALUES"
            " (1, 'ID', 1, 0, 'exited'), (2, 'ID', 2, 0, 'exited'), (3, 'ID', 2, 0, 'exited');";
        // replace is case-sensitive, so the index names ending in "ById" keep their text.
        QVERIFY(executeSql(path, QByteArray(sql).replace("ID", twice).constData()));

        auto container = openStore(path);
        QVERIFY(container);
        QCOMPARE(container->mainContext()->fetch<Server>()->size(), 2);
        // For each table, the row with pk 1 keeps the shared identifier and every identifier is
        // distinct. The last check shows the unique index is back, because setting pk 2 to the
        // taken identifier fails.
        for (const char *table : {"serverGroups", "tags", "servers", "sessionRecords"}) {
            const auto sql = [&](const char *pattern) {
                return QByteArray(pattern).replace("TABLE", table).replace("ID", twice);
            };
            QCOMPARE(queryText(path, sql("SELECT id FROM TABLE WHERE pk = 1")), QString::fromLatin1(twice));
            QCOMPARE(queryInteger(path, sql("SELECT count(DISTINCT id) = count(*) FROM TABLE")), 1);
            // GLOB '*[a-z]*' catches any lower-case letter, and the length test catches any form
            // other than the 36-character dashed one.
            QCOMPARE(queryInteger(
                         path, sql("SELECT count(*) FROM TABLE WHERE id GLOB '*[a-z]*' OR length(id) != 36")),
                     0);
            QVERIFY2(!executeSql(path, sql("UPDATE TABLE SET id = 'ID' WHERE pk = 2")), table);
        }
        QCOMPARE(queryInteger(path, "SELECT count(*) FROM sessionRecords"), 3);
        // Each server still points at the group with its own pk, and below each server keeps its
        // tag, as they were paired when inserted.
        QCOMPARE(queryInteger(path, "SELECT count(*) FROM servers WHERE groupPk = pk"), 2);
        QCOMPARE(queryInteger(path, "SELECT count(*) FROM serverTags WHERE serverPk = tagPk"), 2);
        // Server 2 keeps both of its sessions even though the two sessions' identifiers were
        // rewritten.
        QCOMPARE(queryInteger(path, "SELECT count(*) FROM sessionRecords WHERE serverPk = 2"), 2);
        QCOMPARE(queryInteger(path, "PRAGMA user_version"), TidewickMigrationPlan::current().number);
    }

    // Identifiers are stored as upper-case text, as every earlier build wrote them: the unique
    // indexes and lookups by identifier compare that text byte for byte.
    void identifiersAreStoredAsUpperCaseText_data()
    {
        QTest::addColumn<QUuid>("id");
        QTest::newRow("nil") << QUuid();
        QTest::newRow("every digit") << QUuid(QStringLiteral("01234567-89ab-cdef-fedc-ba9876543210"));
        QTest::newRow("all ones") << QUuid(QStringLiteral("ffffffff-ffff-ffff-ffff-ffffffffffff"));
        QTest::newRow("random") << QUuid::createUuid();
    }

    void identifiersAreStoredAsUpperCaseText()
    {
        QFETCH(QUuid, id);
        const QString path = m_environment->path("store.sqlite");
        {
            auto container = openStore(path);
            QVERIFY(container);
            auto *server = new Server;
            server->setId(id);
            server->setName(QStringLiteral("web"));
            server->setHost(QStringLiteral("10.0.0.1"));
            server->setUsername(QStringLiteral("root"));
            container->mainContext()->insert(server);
            QVERIFY(container->mainContext()->save());
        }
        // Expects the dashed text without braces, upper-cased, so the "every digit" row must read
        // 01234567-89AB-CDEF-FEDC-BA9876543210.
        QCOMPARE(queryText(path, "SELECT id FROM servers"), id.toString(QUuid::WithoutBraces).toUpper());
    }

    // A query asked for again while it is still being stepped through gets its own statement.
    void sameQueryCanRunInsideItself()
    {
        auto database = SqliteDatabase::open(m_environment->path("nested.sqlite"));
        QVERIFY(database);
        QVERIFY((*database)->execute("CREATE TABLE n (v); INSERT INTO n VALUES (1), (2), (3);",
                                     StoreError::Kind::writeFailed));
        const QByteArray sql = "SELECT v FROM n ORDER BY v";
        // The outer statement stays open at its current row while an identical statement is
        // prepared and run to the end for each row.
        auto outer = (*database)->prepare(sql);
        QVERIFY(outer);
        QList<qint64> pairs;
        while (outer->step() == SqliteStatement::Step::row) {
            auto inner = (*database)->prepare(sql);
            QVERIFY(inner);
            while (inner->step() == SqliteStatement::Step::row)
                pairs << outer->int64(0) * 10 + inner->int64(0);
        }
        // Each pair is outer times ten plus inner. 3 outer rows times 3 inner rows gives nine
        // values from 11 to 33, which shows the outer statement kept its place through each inner
        // run.
        QCOMPARE(pairs, (QList<qint64>{11, 12, 13, 21, 22, 23, 31, 32, 33}));
    }

    // A folder its owner made read-only is refused as it is, also for root, who could write into it.
    void readOnlyFolderIsRefusedUntouched()
    {
        const QString folder = m_environment->path("data/Tidewick");
        const QString path = folder + "/Tidewick.sqlite";
        {
            auto container = openStore(path);
            QVERIFY(container);
        }
        // The file list taken here shows afterwards that the refused open created no side files
        // such as -wal or -shm.
        const QStringList before = QDir(folder).entryList(QDir::Files);
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0500) == 0);
        auto container = Persistence::openContainer(path);
        QVERIFY(!container);
        QCOMPARE(container.error().kind(), StoreError::Kind::cannotOpen);
        QCOMPARE(modeOf(folder), 0500);
        QCOMPARE(QDir(folder).entryList(QDir::Files), before);
        ::chmod(QFile::encodeName(folder).constData(), 0700);
    }

    void folderThatCannotBeCreatedIsAnOpenError()
    {
        // A regular file stands where a folder is needed, so creating blocker/Tidewick must fail
        // and be reported as cannotOpen.
        const QString blocker = writeFile("blocker", "a file where a folder should be");
        auto container = Persistence::openContainer(blocker + "/Tidewick/Tidewick.sqlite");
        QVERIFY(!container);
        QCOMPARE(container.error().kind(), StoreError::Kind::cannotOpen);
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestStoreFile)
#include "tst_storefile.moc"
