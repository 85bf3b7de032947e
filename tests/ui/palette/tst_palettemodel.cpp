/*
 * Checks PaletteModel's ranking, result cap, highlight movement and choosing against an AppStore
 * that observes a real store file. Fixture opens the store, makes the store observe its main
 * context, feeds the palette the store's full server list and gives the palette the store, so a
 * choice can change the store's selection and filters. Tests add servers straight to the context,
 * set a query and then read results, count and highlighted.
 */
#include "StoreFixture.h"
#include "TestEnvironment.h"
#include "app/AppStore.h"
#include "persistence/LiveQuery.h"
#include "ui/palette/PaletteModel.h"

// The palette's results, highlight and choice over every server of a real store.
class TestPaletteModel : public QObject {
    Q_OBJECT

    struct Fixture {
        // Members are built in declaration order, so the environment exists before the container
        // opens a file in it, and the container exists before context is read from it.
        TestEnvironment environment;
        std::unique_ptr<ModelContainer> container = openStore(environment.path("store.sqlite"));
        ModelContext *context = container->mainContext();
        AppStore store;
        PaletteModel palette;
        int order = 0;

        Fixture()
        {
            store.observe(context);
            palette.setServers(store.allServers());
            palette.setProperty("store", QVariant::fromValue(&store));
        }
        // The destructor body runs before any member is destroyed, so the store stops observing
        // while the context still exists.
        ~Fixture() { store.observe(nullptr); }

        Server *add(const QString &name, const QString &host = "10.0.0.1",
                    std::optional<int> connectedDay = {})
        {
            auto *server = new Server;
            server->setName(name);
            server->setHost(host);
            server->setUsername("deploy");
            // Each added server is one second newer than the last, so creation order is the order
            // of the add calls.
            server->setCreatedAt(QDateTime(QDate(2026, 1, 1), QTime(8, 0), Qt::UTC).addSecs(order++));
            // connectedDay is the day of the month for lastConnectedAt, so a larger number is more
            // recent; without it the server was never connected.
            if (connectedDay)
                server->setLastConnectedAt(QDateTime(QDate(2026, 2, *connectedDay), QTime(8, 0), Qt::UTC));
            context->insert(server);
            return server;
        }
        QStringList names() const
        {
            QStringList list;
            for (const Server *server : palette.results())
                list << server->name();
            return list;
        }
    };

private slots:
    void ranking_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        // With no query, connected servers come first by most recent (days 20, 19, 3, 1), then
        // never-connected ones in creation order, cut at five, so zz-never is left out.
        QTest::addRow("empty: five most recent, never-connected last in list order")
            << "" << QStringList{"web-10", "api", "web-9", "Web-2", "db-main"};
        QTest::addRow("blank like empty") << "  \n"
                                          << QStringList{"web-10", "api", "web-9", "Web-2", "db-main"};
        // Names starting with the query rank first, ordered by their number (2, 9, 10) regardless
        // of case; api follows only because its host contains web.
        QTest::addRow("name prefix before host match, numbers by value")
            << "web" << QStringList{"Web-2", "web-9", "web-10", "api"};
        // The query is trimmed and compared without case, so WEB-1 matches web-10 but not Web-2.
        QTest::addRow("any letter case, trimmed") << " WEB-1 " << QStringList{"web-10"};
        QTest::addRow("tag") << "数据库" << QStringList{"db-main"};
        QTest::addRow("owner") << "小林" << QStringList{"db-main"};
        QTest::addRow("no match") << "nothing" << QStringList{};
    }
    void ranking()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        Fixture fixture;
        fixture.add("web-10", "10.0.0.1", 20);
        fixture.add("api", "web.example.com", 19);
        Server *db = fixture.add("db-main", "10.0.0.3");
        db->setOwner("小林");
        db->setTags({new Tag(QUuid::createUuid(), "数据库")});
        fixture.add("web-9", "10.0.0.4", 3);
        fixture.add("Web-2", "10.0.0.5", 1);
        fixture.add("zz-never", "10.0.0.6");
        fixture.palette.setQuery(query);
        QCOMPARE(fixture.names(), expected);
        QCOMPARE(fixture.palette.count(), expected.size());
    }

    void atMostEight()
    {
        Fixture fixture;
        // Added from node-12 down to node-1, so creation order is the reverse of the expected
        // numeric order; only the first eight are kept.
        for (int i = 12; i >= 1; --i)
            fixture.add(QStringLiteral("node-%1").arg(i));
        fixture.palette.setQuery("node");
        QCOMPARE(fixture.names(), (QStringList{"node-1", "node-2", "node-3", "node-4", "node-5", "node-6",
                                               "node-7", "node-8"}));
    }

    void highlightStopsAtTheEnds()
    {
        Fixture fixture;
        fixture.add("a-1");
        fixture.add("a-2");
        fixture.add("a-3");
        fixture.palette.setQuery("a-");
        // Moving up from the first row stays at 0, and three moves down from 0 stop at the last
        // row, 2.
        fixture.palette.move(-1);
        QCOMPARE(fixture.palette.highlighted(), 0);
        fixture.palette.move(1);
        fixture.palette.move(1);
        fixture.palette.move(1);
        QCOMPARE(fixture.palette.highlighted(), 2);
        fixture.palette.setQuery("a-2");
        // A new query resets the highlight to the first row.
        QCOMPARE(fixture.palette.highlighted(), 0);
    }

    void chooseClearsFiltersAndSelects()
    {
        Fixture fixture;
        Server *first = fixture.add("api-1");
        first->setTags({new Tag(QUuid::createUuid(), "web")});
        Server *second = fixture.add("api-2");
        // The tag filter and the search text together hide api-2 from the main list.
        fixture.store.toggleTag("web");
        fixture.store.setSearchText("api-1");
        QVERIFY(!fixture.store.filteredServers().contains(second));
        fixture.store.setPalettePresented(true);
        fixture.palette.setQuery("api");
        // Results are api-1 then api-2, so one move down highlights api-2.
        fixture.palette.move(1);
        fixture.palette.chooseHighlighted();
        QCOMPARE(fixture.store.selectedServerID(), second->id());
        QCOMPARE(fixture.store.tagFilter(), std::nullopt);
        QCOMPARE(fixture.store.searchText(), "");
        QVERIFY(!fixture.store.isPalettePresented());
        QVERIFY(fixture.store.filteredServers().contains(second));
    }

    void emptyStoreDoesNothing()
    {
        Fixture fixture;
        fixture.store.setPalettePresented(true);
        fixture.palette.move(1);
        // With no results, moving and choosing do nothing and the palette stays open.
        fixture.palette.chooseHighlighted();
        QCOMPARE(fixture.palette.count(), 0);
        QVERIFY(fixture.store.isPalettePresented());
    }

    void followsTheStore()
    {
        Fixture fixture;
        Server *server = fixture.add("alpha");
        fixture.palette.setQuery("beta");
        QCOMPARE(fixture.palette.count(), 0);
        // Renaming the stored server updates the results without the query being set again.
        server->setName("beta");
        QCOMPARE(fixture.names(), QStringList{"beta"});
    }
};

QTEST_GUILESS_MAIN(TestPaletteModel)
#include "tst_palettemodel.moc"
