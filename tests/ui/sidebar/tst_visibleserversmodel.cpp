/*
 * Tests VisibleServersModel, SidebarModel and GroupRowsModel as they follow an AppStore that
 * observes an in-memory persistence container. Each test builds a Fixture, inserts servers into
 * the main context and runs one event-loop turn so the store computes its derived values. It then
 * attaches the model, changes the search text, the inventory or the selection, turns again where
 * needed, and checks the rows. QAbstractItemModelTester checks that the model's signals agree with
 * its contents, and QSignalSpy counts resets, removals and inserts.
 */
#include "StoreFixture.h"
#include "TestEnvironment.h"
#include "app/AppStore.h"
#include "persistence/LiveQuery.h"
#include "ui/sidebar/GroupRowsModel.h"
#include "ui/sidebar/SidebarModel.h"
#include "ui/sidebar/VisibleServersModel.h"

#include <QAbstractItemModelTester>

// The sidebar's list follows the store's visible servers row by row, and the sidebar's counts and
// titles follow the inventory.
class TestVisibleServersModel : public QObject {
    Q_OBJECT

    struct Fixture {
        TestEnvironment environment;
        // Members are built in declaration order, so the container has to come before the context
        // that is read from it.
        std::unique_ptr<ModelContainer> container = Persistence::makeContainer(true).value();
        ModelContext *context = container->mainContext();
        AppStore store;

        Fixture() { store.observe(context); }
        // The destructor body runs before any member is destroyed, so the store stops observing
        // while the context still exists.
        ~Fixture() { store.observe(nullptr); }

        Server *add(const QString &name, int order, ServerGroup *group = nullptr)
        {
            auto *server = new Server;
            server->setName(name);
            // The order sets both the host's last number and the creation time in seconds. The
            // list follows creation time: "second" (order 2) lands between orders 1 and 3.
            server->setHost(QStringLiteral("192.0.2.%1").arg(order));
            server->setCreatedAt(QDateTime(QDate(2026, 1, 1), QTime(8, 0)).addSecs(order));
            server->setGroup(group);
            context->insert(server);
            return server;
        }
        // Derived values are announced once per event-loop turn.
        static void turn() { QCoreApplication::processEvents(); }
    };

    static QStringList names(const VisibleServersModel &model)
    {
        QStringList result;
        for (int row = 0; row < model.rowCount(); ++row)
            result << model.index(row).data(VisibleServersModel::ServerRole).value<Server *>()->name();
        return result;
    }

private slots:
    void followsTheFiltersRowByRow_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("expected");
        // Every row expects false: going from one search to the next must move individual rows,
        // never reset the model.
        QTest::addColumn<bool>("reset");
        // From "ep" to "a", epsilon leaves and the four names containing an "a" arrive.
        QTest::addRow("widening inserts rows")
            << "a" << QStringList{"alpha", "beta", "gamma", "delta"} << false;
        QTest::addRow("one left") << "gam" << QStringList{"gamma"} << false;
        QTest::addRow("none left") << "zzz" << QStringList{} << false;
        QTest::addRow("back to all") << "" << QStringList{"alpha", "beta", "gamma", "delta", "epsilon"}
                                     << false;
    }
    void followsTheFiltersRowByRow()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, expected);
        Fixture fixture;
        const QStringList all{"alpha", "beta", "gamma", "delta", "epsilon"};
        for (int i = 0; i < all.size(); ++i)
            fixture.add(all[i], i);
        fixture.turn();
        VisibleServersModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setStore(&fixture.store);
        // Each row starts from the same one-row state, with only epsilon shown.
        fixture.store.setSearchText(QStringLiteral("ep"));
        fixture.turn();
        QCOMPARE(names(model), QStringList{"epsilon"});

        // The spy is made after the narrowing so that it counts only the change under test.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        fixture.store.setSearchText(search);
        fixture.turn();
        QCOMPARE(names(model), expected);
        // count() must agree with rowCount() after every change.
        QCOMPARE(model.count(), model.rowCount());
        QTEST(resets.count() > 0, "reset");
    }

    void aBurstOfScatteredChangesResetsOnce()
    {
        Fixture fixture;
        // Names alternate between even and odd, so the search "odd" removes 200 rows that are not
        // next to one another.
        for (int i = 0; i < 400; ++i)
            fixture.add(QStringLiteral("%1-%2").arg(i % 2 ? "odd" : "even").arg(i), i);
        fixture.turn();
        VisibleServersModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setStore(&fixture.store);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);
        fixture.store.setSearchText(QStringLiteral("odd"));
        fixture.turn();
        QCOMPARE(model.rowCount(), 200);
        // One reset or one removal signal is accepted, but not one signal for each removed row.
        QCOMPARE(resets.count() + removals.count(), 1);
    }

    void insertedAndRemovedServersAreRows()
    {
        Fixture fixture;
        Server *first = fixture.add(QStringLiteral("first"), 1);
        fixture.add(QStringLiteral("third"), 3);
        fixture.turn();
        VisibleServersModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setStore(&fixture.store);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        fixture.add(QStringLiteral("second"), 2);
        fixture.turn();
        QCOMPARE(names(model), (QStringList{"first", "second", "third"}));
        QCOMPARE(inserted.count(), 1);
        // rowsInserted carries (parent, first, last), so argument 1 is the first new row: index 1.
        QCOMPARE(inserted.first().at(1).toInt(), 1);

        fixture.context->remove(first);
        fixture.turn();
        QCOMPARE(names(model), (QStringList{"second", "third"}));
    }

    void rowsShowTheirSymbolAndSelection()
    {
        Fixture fixture;
        Server *server = fixture.add(QStringLiteral("db"), 1);
        Server *other = fixture.add(QStringLiteral("web"), 2);
        fixture.turn();
        VisibleServersModel model;
        model.setStore(&fixture.store);
        const QModelIndex row = model.index(0);
        QCOMPARE(row.data(VisibleServersModel::SymbolRole).toString(), QStringLiteral("server.rack"));
        QCOMPARE(row.data(VisibleServersModel::LastConnectedTextRole).toString(), QStringLiteral("从未连接"));

        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        auto *tag = new Tag(QUuid::createUuid(), QStringLiteral("缓存"));
        fixture.context->insert(tag);
        server->addTag(tag);
        // No turn is run here: the tag change is expected to emit dataChanged at once.
        QVERIFY(!changed.isEmpty());
        QCOMPARE(row.data(VisibleServersModel::SymbolRole).toString(), QStringLiteral("cylinder.split.1x2"));

        fixture.store.select(other);
        QVERIFY(model.index(1).data(VisibleServersModel::SelectedRole).toBool());
        QVERIFY(!row.data(VisibleServersModel::SelectedRole).toBool());
    }

    void upAndDownMoveTheSelectionWithoutWrapping()
    {
        Fixture fixture;
        for (int i = 0; i < 3; ++i)
            fixture.add(QStringLiteral("s%1").arg(i), i);
        fixture.turn();
        VisibleServersModel model;
        model.setStore(&fixture.store);
        // moveSelection returns the row it selected; at the last row, +1 stays on row 2.
        QCOMPARE(model.moveSelection(1), 0); // nothing selected yet: the first row
        QCOMPARE(model.moveSelection(1), 1);
        QCOMPARE(model.moveSelection(1), 2);
        QCOMPARE(model.moveSelection(1), 2);
        QCOMPARE(fixture.store.selectedServer()->name(), QStringLiteral("s2"));
        QCOMPARE(model.moveSelection(-1), 1);
    }

    void sidebarCountsGroupsAndTitles()
    {
        Fixture fixture;
        // Groups are sorted by sortIndex ascending, so "开发环境" (0) is row 0 and "数据平台" (1) is row
        // 1.
        auto *groups =
            new LiveQuery(fixture.context, RecordType::group, {{}, SortKey{"sortIndex", true}, {}});
        auto *data = new ServerGroup(QUuid::createUuid(), QStringLiteral("开发环境"), 0, std::nullopt);
        auto *mine = new ServerGroup(QUuid::createUuid(), QStringLiteral("数据平台"), 1, std::nullopt);
        fixture.context->insert(data);
        fixture.context->insert(mine);
        fixture.add(QStringLiteral("a"), 1, data);
        fixture.add(QStringLiteral("b"), 2, data);
        Server *loose = fixture.add(QStringLiteral("c"), 3);
        SidebarModel sidebar;
        sidebar.setStore(&fixture.store);
        sidebar.setGroups(groups);
        // One turn after both setters and all inserts lets the counts reflect the whole inventory.
        fixture.turn();

        QCOMPARE(sidebar.allCount(), 3);
        QCOMPARE(sidebar.ungroupedCount(), 1);
        GroupRowsModel *rows = sidebar.groupRows();
        QCOMPARE(rows->rowCount(), 2);
        QCOMPARE(rows->index(0, 0).data(GroupRowsModel::CountRole).toInt(), 2);
        // The tint comes from the group's name: "开发环境" gives "dev", and any other name gives
        // "accent".
        QCOMPARE(rows->index(0, 0).data(GroupRowsModel::TintRole).toString(), QStringLiteral("dev"));
        QCOMPARE(rows->index(1, 0).data(GroupRowsModel::CountRole).toInt(), 0);
        QCOMPARE(rows->index(1, 0).data(GroupRowsModel::TintRole).toString(), QStringLiteral("accent"));
        QVERIFY(sidebar.allSelected());

        // After one turn, moving "c" into a group lowers the ungrouped count and raises that
        // group's count.
        loose->setGroup(mine);
        fixture.turn();
        QCOMPARE(sidebar.ungroupedCount(), 0);
        QCOMPARE(rows->index(1, 0).data(GroupRowsModel::CountRole).toInt(), 1);

        // While a tag is chosen, "全部服务器" is not highlighted although the group choice is all.
        fixture.store.toggleTag(QStringLiteral("x"));
        QVERIFY(!sidebar.allSelected());
        QCOMPARE(sidebar.listTitle(), QStringLiteral("标签 · x"));
        // Picking a group clears the tag filter, which is why the title switches to the group's
        // name.
        sidebar.pickGroup(mine);
        QCOMPARE(sidebar.listTitle(), QStringLiteral("数据平台"));
        QVERIFY(!fixture.store.tagFilter());
        QVERIFY(rows->index(1, 0).data(GroupRowsModel::SelectedRole).toBool());
        // A rename updates the title and the tint without a turn; "测试环境" gives "stage".
        mine->setName(QStringLiteral("测试环境"));
        QCOMPARE(sidebar.listTitle(), QStringLiteral("测试环境"));
        QCOMPARE(rows->index(1, 0).data(GroupRowsModel::TintRole).toString(), QStringLiteral("stage"));
        delete groups;
    }
};

QTEST_GUILESS_MAIN(TestVisibleServersModel)
#include "tst_visibleserversmodel.moc"
