/*
 * Checks that the jump-host link between servers survives the store file. Each test builds servers
 * in the main context of a container opened on m_path, links them, saves or rolls back, then reads
 * the links back through a fresh container or straight from the file with queryInteger. init gives
 * each test function and data row its own TestEnvironment and path. The helpers server, named and
 * links are shared by every test: server inserts a named record, named finds one by fetching, and
 * links turns all links into one sorted string, so comparisons do not depend on fetch order.
 */
#include "StoreFixture.h"
#include "TestEnvironment.h"
#include "persistence/TidewickMigrationPlan.h"

#include <QtTest>

// The jump-host relation in the store file: saved and read back whatever the order of the rows,
// cleared when the jump host goes, restored by a rollback, seen by another process, and added to
// a file of schema 1.
class TestJumpServerStore : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_environment;
    // The store file inside the current TestEnvironment, set anew by init before each test
    // function and each data row.
    QString m_path;

    // Only the name is set; the record is inserted but reaches the file only when the caller
    // saves.
    static Server *server(ModelContext *context, const QString &name)
    {
        auto *server = new Server;
        server->setName(name);
        context->insert(server);
        return server;
    }

    // A failed fetch ends the whole run through qFatal, so a null result means only that no server
    // has this name; with duplicate names the first in fetch order wins.
    static Server *named(ModelContext *context, const QString &name)
    {
        const auto servers = context->fetch<Server>();
        if (!servers)
            qFatal("cannot read the servers");
        for (Server *server : *servers) {
            if (server->name() == name)
                return server;
        }
        return nullptr;
    }

    // "a>b c>a": each server's jump host by name, sorted by server.
    static QString links(ModelContext *context)
    {
        // Servers without a jump host are left out, so a store without links gives an empty
        // string. Sorting makes the text independent of fetch order: links b>a and a>c give "a>c
        // b>a".
        QStringList links;
        const auto servers = context->fetch<Server>();
        if (!servers)
            qFatal("cannot read the servers");
        for (const Server *server : *servers) {
            if (server->jumpServer())
                links << server->name() + QLatin1Char('>') + server->jumpServer()->name();
        }
        links.sort();
        return links.join(QLatin1Char(' '));
    }

private slots:
    // Replacing the unique_ptr destroys the previous environment before the next test uses the new
    // one.
    void init()
    {
        m_environment = std::make_unique<TestEnvironment>();
        m_path = m_environment->path(QStringLiteral("Tidewick.sqlite"));
    }

    // names are inserted in this order, the links set before the one save; a server may name
    // one written after it.
    void savedAndReadBack_data()
    {
        // The expected links are also the links to set, written as "server>jump host". They must
        // already be in sorted order, because links() returns them sorted.
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("links");
        // In the first row b points to a, which was inserted before it. In the second, a points to
        // b, which was inserted after it.
        QTest::addRow("jump host written before its server") << QStringList{"a", "b"} << "b>a";
        QTest::addRow("jump host written after its server") << QStringList{"a", "b"} << "a>b";
        QTest::addRow("a chain of three") << QStringList{"a", "b", "c", "d"} << "a>b b>c c>d";
        QTest::addRow("two servers through one") << QStringList{"a", "b", "c"} << "a>c b>c";
    }
    void savedAndReadBack()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, links);
        {
            auto container = openStore(m_path);
            QVERIFY(container);
            ModelContext *context = container->mainContext();
            for (const QString &name : std::as_const(names))
                server(context, name);
            // All servers are inserted before any link is set, so named never returns null here.
            // section splits "a>b" into the server "a" and its jump host "b".
            for (const QString &link : links.split(QLatin1Char(' ')))
                named(context, link.section('>', 0, 0))->setJumpServer(named(context, link.section('>', 1)));
            // One save writes every server and link. Leaving the block destroys this container
            // before the file is opened again below.
            QVERIFY(context->save());
        }
        auto container = openStore(m_path);
        QVERIFY(container);
        // this-> is needed because the local QString links hides the member function of the same
        // name.
        QCOMPARE(this->links(container->mainContext()), links);
    }

    // Only the target is passed to insert. Reading back "app>bastion" shows that the jump host's
    // row and the link were both written.
    void jumpServerInsertedWithItsServer()
    {
        {
            auto container = openStore(m_path);
            QVERIFY(container);
            auto *jump = new Server;
            jump->setName(QStringLiteral("bastion"));
            auto *target = new Server;
            target->setName(QStringLiteral("app"));
            target->setJumpServer(jump);
            container->mainContext()->insert(target); // brings the jump host along
            QVERIFY(container->mainContext()->save());
        }
        auto container = openStore(m_path);
        QVERIFY(container);
        QCOMPARE(links(container->mainContext()), QStringLiteral("app>bastion"));
    }

    // An import writes in steps inside one transaction. Each step lists "server" or
    // "server>jump host" by name: a new name is inserted in that step (a new jump host comes along
    // with its server), a name written by an earlier step gets its jump host as a change.
    void steppedWriteKeepsTheRelation_data()
    {
        // Each step is split on spaces into entries, and every step ends in writeStep between one
        // beginWrite and one commitWrite. The expected links are in sorted order, as in
        // savedAndReadBack.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("links");
        QTest::addRow("jump host inserted in the same step") << QStringList{"a b>a"} << "b>a";
        QTest::addRow("jump host written by an earlier step") << QStringList{"a", "b>a"} << "b>a";
        QTest::addRow("jump host brought along by its server") << QStringList{"a>b"} << "a>b";
        QTest::addRow("a chain across steps") << QStringList{"a b>a", "c>b d>c"} << "b>a c>b d>c";
        // a is written in step one without a link. It then gets b, which is new in step two, so
        // the link is a change to an existing row that points at a row inserted in the same step.
        QTest::addRow("an earlier step's server names a later one") << QStringList{"a", "b a>b"} << "a>b";
    }
    void steppedWriteKeepsTheRelation()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, links);
        {
            auto container = openStore(m_path);
            QVERIFY(container);
            ModelContext *context = container->mainContext();
            QVERIFY(context->beginWrite());
            QHash<QString, Server *> byName;
            // The reference into the hash keeps one Server per name across all steps, so "b>a" in
            // a later step reuses the a created earlier instead of making a second one. Servers
            // are created here but not inserted.
            const auto serverNamed = [&](const QString &name) {
                Server *&server = byName[name];
                if (!server) {
                    server = new Server;
                    server->setName(name);
                }
                return server;
            };
            for (const QString &step : std::as_const(steps)) {
                for (const QString &entry : step.split(QLatin1Char(' '))) {
                    Server *server = serverNamed(entry.section('>', 0, 0));
                    if (entry.contains(QLatin1Char('>')))
                        server->setJumpServer(serverNamed(entry.section('>', 1)));
                    // Called once per entry, so a server listed again in a later step, like a in
                    // "b a>b", goes to insert a second time. A name that appears only after '>' is
                    // never passed to insert and arrives through its link.
                    context->insert(server);
                }
                // The steps run inside the one write that commitWrite ends. A failing step stops
                // the test before the commit.
                QVERIFY(context->writeStep());
            }
            QVERIFY(context->commitWrite());
        }
        auto container = openStore(m_path);
        QVERIFY(container);
        QCOMPARE(this->links(container->mainContext()), links);
    }

    // The links clear in memory as soon as the jump host is removed. Rollback brings back the host
    // and both links. A saved removal leaves no jumpServerPk in the file, and both servers that
    // used the host remain.
    void deletingAJumpHostLeavesItsServersDirect()
    {
        auto container = openStore(m_path);
        QVERIFY(container);
        ModelContext *context = container->mainContext();
        Server *jump = server(context, QStringLiteral("bastion"));
        server(context, QStringLiteral("a"))->setJumpServer(jump);
        server(context, QStringLiteral("b"))->setJumpServer(jump);
        QVERIFY(context->save());

        context->remove(jump);
        QCOMPARE(links(context), QString());
        QVERIFY(context->rollback());
        QCOMPARE(links(context), QStringLiteral("a>bastion b>bastion"));

        context->remove(jump);
        QVERIFY(context->save());
        // The file is checked in SQL as well, because the context already showed the links gone
        // before anything was saved.
        QCOMPARE(queryInteger(m_path, "SELECT count(*) FROM servers WHERE jumpServerPk IS NOT NULL"), 0);
        // The first container is destroyed before a second one opens the same file.
        container.reset();
        container = openStore(m_path);
        QCOMPARE(links(container->mainContext()), QString());
        QCOMPARE(container->mainContext()->fetch<Server>()->size(), 2);
    }

    // Two containers on one file act as two processes. A change saved through other reaches mine
    // only after refreshFromStore.
    void anotherProcessSeesTheRelation()
    {
        auto mine = openStore(m_path);
        QVERIFY(mine);
        server(mine->mainContext(), QStringLiteral("app"));
        server(mine->mainContext(), QStringLiteral("bastion"));
        QVERIFY(mine->mainContext()->save());

        auto other = openStore(m_path);
        QVERIFY(other);
        ModelContext *theirs = other->mainContext();
        named(theirs, QStringLiteral("app"))->setJumpServer(named(theirs, QStringLiteral("bastion")));
        QVERIFY(theirs->save());
        // The test requires the value held in the refresh result to be true, then expects the link
        // saved by the other container.
        QVERIFY(*mine->mainContext()->refreshFromStore());
        QCOMPARE(links(mine->mainContext()), QStringLiteral("app>bastion"));

        // Deleting the jump host in the other container must also clear the link here after the
        // next refresh.
        theirs->remove(named(theirs, QStringLiteral("bastion")));
        QVERIFY(theirs->save());
        QVERIFY(*mine->mainContext()->refreshFromStore());
        QCOMPARE(links(mine->mainContext()), QString());
    }

    // A file of the first schema (kept as written by it) opens, keeps everything, and gains the
    // relation.
    void schemaOneFileGainsTheRelation()
    {
        // The schema-1 file is copied from the path given by TIDEWICK_SCHEMA1_STORE. It is then
        // made owner read-write, so the store can be written whatever the source file's
        // permissions were.
        QVERIFY(QFile::copy(QStringLiteral(TIDEWICK_SCHEMA1_STORE), m_path));
        QVERIFY(QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        // A user_version of 1 before opening confirms the copy is of the first schema. The later
        // check against the current plan number then shows that opening migrated it.
        QCOMPARE(queryInteger(m_path, "PRAGMA user_version"), 1);
        {
            auto container = openStore(m_path);
            QVERIFY(container);
            ModelContext *context = container->mainContext();
            QCOMPARE(context->fetch<Server>()->size(), 2);
            Server *web = named(context, QStringLiteral("web-01"));
            QVERIFY(web);
            QCOMPARE(web->port(), 2222);
            QCOMPARE(web->group()->name(), QStringLiteral("生产环境"));
            QCOMPARE(web->tags().size(), 1);
            QCOMPARE(web->sessions().size(), 1);
            QVERIFY(!web->jumpServer());
            web->setJumpServer(named(context, QStringLiteral("堡垒机")));
            QVERIFY(context->save());
        }
        // After the save and close, user_version equals the current migration plan number and
        // sqlite_schema holds an entry named serversByJumpServer.
        QCOMPARE(queryInteger(m_path, "PRAGMA user_version"),
                 qint64(TidewickMigrationPlan::current().number));
        QCOMPARE(
            queryInteger(m_path, "SELECT count(*) FROM sqlite_schema WHERE name = 'serversByJumpServer'"), 1);
        auto container = openStore(m_path);
        QVERIFY(container);
        QCOMPARE(links(container->mainContext()), QStringLiteral("web-01>堡垒机"));
    }
};

QTEST_GUILESS_MAIN(TestJumpServerStore)
#include "tst_jumpserverstore.moc"
