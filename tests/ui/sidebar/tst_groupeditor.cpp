/*
 * Tests GroupEditor, the object behind the sidebar's group alerts, against an AppStore that
 * observes a real SQLite store file. The Fixture wires the editor to the store and the context.
 * Each test begins an action (create, rename or delete), sets or confirms the draft, and commits
 * or cancels. It then checks the editor's alert state, the toast posted to the store, the store's
 * group selection and tag filter, and the group names read back from a fresh open of the same
 * file. That fresh open shows the editor saved its change, not only changed objects in memory.
 */
#include "StoreFixture.h"
#include "TestEnvironment.h"
#include "app/AppStore.h"
#include "persistence/LiveQuery.h"
#include "ui/sidebar/GroupEditor.h"

// Creating, renaming and deleting groups from the sidebar's alerts, against a real store file.
class TestGroupEditor : public QObject {
    Q_OBJECT

    struct Fixture {
        TestEnvironment environment;
        // Members are initialised in declaration order, so the environment exists before the store
        // file is opened inside it, and the container exists before its main context is taken.
        std::unique_ptr<ModelContainer> container = openStore(environment.path("store.sqlite"));
        ModelContext *context = container->mainContext();
        AppStore store;
        GroupEditor editor;

        Fixture()
        {
            store.observe(context);
            editor.setStore(&store);
            editor.setContext(context);
        }
        // Detaches the store from the context before any member is destroyed.
        ~Fixture() { store.observe(nullptr); }

        ServerGroup *addGroup(const QString &name)
        {
            // The group is inserted but not saved; the tests call save themselves.
            auto *group = new ServerGroup(QUuid::createUuid(), name, 0, std::nullopt);
            context->insert(group);
            return group;
        }
        Server *addServer(const QString &name, ServerGroup *group, int order)
        {
            auto *server = new Server;
            server->setName(name);
            // Each server gets a fixed creation time offset by order in seconds; for example,
            // order 3 gives 08:00:03.
            server->setCreatedAt(QDateTime(QDate(2026, 1, 1), QTime(8, 0)).addSecs(order));
            server->setGroup(group);
            context->insert(server);
            return server;
        }
        QStringList savedGroupNames(const QString &path)
        {
            // A second container opens the same file, so the names come only from what was saved
            // to disk.
            auto reopened = openStore(path);
            QStringList names;
            // The fetched list is kept: a range over a member of a temporary would dangle.
            const auto groups = reopened->mainContext()->fetch<ServerGroup>();
            for (ServerGroup *group : *groups)
                names << group->name();
            // Sorting makes the comparison independent of fetch order. QString ordering puts the
            // ASCII "OPS" ahead of the CJK names.
            names.sort();
            return names;
        }
    };

private slots:
    void createsAGroup_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QStringList>("groups");
        // Spaces and the trailing newline are trimmed before the name is checked and stored.
        QTest::addRow("a new name, trimmed")
            << "  数据平台 \n"
            << "已创建分组「数据平台」" << QStringList{"OPS", "数据平台", "运维"};
        // A name that is empty after trimming is refused, and no group is added.
        QTest::addRow("blank") << "   "
                               << "分组名称不能为空" << QStringList{"OPS", "运维"};
        // The clash check uses the trimmed name, so " 运维 " collides with the existing "运维".
        QTest::addRow("taken, with spaces around") << " 运维 "
                                                   << "分组「运维」已存在" << QStringList{"OPS", "运维"};
        // Names compare case-sensitively, so "ops" is a new group beside "OPS".
        QTest::addRow("names compare by case") << "ops"
                                               << "已创建分组「ops」" << QStringList{"OPS", "ops", "运维"};
    }
    void createsAGroup()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, groups);
        Fixture fixture;
        fixture.addGroup(QStringLiteral("运维"));
        fixture.addGroup(QStringLiteral("OPS"));
        QVERIFY(fixture.context->save());
        // A tag filter is set first, so the test can see whether creating a group clears it.
        fixture.store.toggleTag(QStringLiteral("数据库"));

        fixture.editor.beginCreate();
        QVERIFY(fixture.editor.showsNameAlert());
        QCOMPARE(fixture.editor.nameAlertTitle(), QStringLiteral("新建分组"));
        QCOMPARE(fixture.editor.nameConfirmTitle(), QStringLiteral("创建"));
        fixture.editor.setNameDraft(typed);
        fixture.editor.commitName();

        // The alert closes whatever the outcome, refused names included.
        QVERIFY(!fixture.editor.showsNameAlert());
        QTEST(fixture.store.toast().value_or(QString()), "toast");
        QCOMPARE(fixture.savedGroupNames(fixture.environment.path("store.sqlite")), groups);
        // Only the rows that create a group end with three saved names.
        const bool created = groups.size() == 3;
        // A new group becomes the choice at once, and the tag filter goes.
        QCOMPARE(fixture.store.groupSelection().kind() == GroupSelection::Kind::group, created);
        QCOMPARE(fixture.store.tagFilter().has_value(), !created);
    }

    void renamesAGroup_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("name");
        QTest::addRow("a new name") << " 数据平台"
                                    << "已重命名为「数据平台」"
                                    << "数据平台";
        // A group's own current name does not count as a clash.
        QTest::addRow("its own name is no clash") << "运维"
                                                  << "已重命名为「运维」"
                                                  << "运维";
        // A refused rename leaves both the name in memory and the saved name unchanged.
        QTest::addRow("another group's name") << "开发环境"
                                              << "分组「开发环境」已存在"
                                              << "运维";
        QTest::addRow("blank") << ""
                               << "分组名称不能为空"
                               << "运维";
    }
    void renamesAGroup()
    {
        QFETCH(QString, typed);
        QFETCH(QString, name);
        Fixture fixture;
        ServerGroup *group = fixture.addGroup(QStringLiteral("运维"));
        fixture.addGroup(QStringLiteral("开发环境"));
        QVERIFY(fixture.context->save());

        fixture.editor.beginRename(group);
        // Starting a rename fills the draft with the group's current name.
        QCOMPARE(fixture.editor.nameDraft(), QStringLiteral("运维"));
        QCOMPARE(fixture.editor.nameAlertTitle(), QStringLiteral("重命名分组"));
        QCOMPARE(fixture.editor.nameConfirmTitle(), QStringLiteral("保存"));
        fixture.editor.setNameDraft(typed);
        fixture.editor.commitName();
        QTEST(fixture.store.toast().value_or(QString()), "toast");
        QCOMPARE(group->name(), name);
        QVERIFY(fixture.savedGroupNames(fixture.environment.path("store.sqlite")).contains(name));
    }

    void aSpentAlertDoesNothing()
    {
        Fixture fixture;
        fixture.editor.beginCreate();
        fixture.editor.setNameDraft(QStringLiteral("运维"));
        fixture.editor.cancelNaming();
        // After a cancel, the titles fall back to the neutral ones, and a later commit neither
        // posts a toast nor creates a group.
        QCOMPARE(fixture.editor.nameAlertTitle(), QStringLiteral("分组"));
        QCOMPARE(fixture.editor.nameConfirmTitle(), QStringLiteral("确定"));
        fixture.editor.commitName();
        QVERIFY(!fixture.store.toast());
        QVERIFY(fixture.context->fetch<ServerGroup>()->isEmpty());
    }

    void deletesAGroup_data()
    {
        QTest::addColumn<bool>("deleteTheChosenGroup");
        QTest::addRow("the chosen group: back to all servers") << true;
        QTest::addRow("another group: the choice stays") << false;
    }
    void deletesAGroup()
    {
        QFETCH(bool, deleteTheChosenGroup);
        Fixture fixture;
        ServerGroup *doomed = fixture.addGroup(QStringLiteral("临时"));
        ServerGroup *other = fixture.addGroup(QStringLiteral("运维"));
        // Two of the three servers are in the doomed group, so the toast counts 2.
        Server *first = fixture.addServer(QStringLiteral("a"), doomed, 1);
        fixture.addServer(QStringLiteral("b"), other, 2);
        Server *third = fixture.addServer(QStringLiteral("c"), doomed, 3);
        QVERIFY(fixture.context->save());
        const QUuid chosen = deleteTheChosenGroup ? doomed->id() : other->id();
        fixture.store.setGroupSelection(GroupSelection::group(chosen));
        fixture.store.toggleTag(QStringLiteral("x"));
        // The selection is set again after toggling the tag, so both the chosen group and the tag
        // filter are in place before the delete.
        fixture.store.setGroupSelection(GroupSelection::group(chosen));

        fixture.editor.beginDelete(doomed);
        QVERIFY(fixture.editor.showsDeleteAlert());
        QCOMPARE(fixture.editor.deleteAlertTitle(), QStringLiteral("删除分组「临时」？"));
        // The group's servers are kept, only without a group: the saved server count stays 3.
        fixture.editor.deletePendingGroup();

        QVERIFY(!fixture.editor.showsDeleteAlert());
        QCOMPARE(fixture.store.toast().value_or(QString()),
                 QStringLiteral("已删除分组 · 2 台服务器移至未分组"));
        QVERIFY(!first->group());
        QVERIFY(!third->group());
        // The selection falls back to all servers only when the deleted group was the chosen one.
        QCOMPARE(fixture.store.groupSelection(),
                 deleteTheChosenGroup ? GroupSelection::all() : GroupSelection::group(other->id()));
        QCOMPARE(fixture.store.tagFilter(), std::optional<QString>(QStringLiteral("x")));
        QCOMPARE(queryInteger(fixture.environment.path("store.sqlite"), "SELECT COUNT(*) FROM servers"), 3);
        QCOMPARE(fixture.savedGroupNames(fixture.environment.path("store.sqlite")), QStringList{"运维"});
    }

    void deletingAnEmptyGroupCountsNone()
    {
        Fixture fixture;
        ServerGroup *empty = fixture.addGroup(QStringLiteral("空"));
        QVERIFY(fixture.context->save());
        // Cancelling drops the pending group, so the delete right after it does nothing. A fresh
        // beginDelete on the empty group then posts a toast counting 0.
        fixture.editor.beginDelete(empty);
        fixture.editor.cancelDeletion();
        fixture.editor.deletePendingGroup();
        QVERIFY(!fixture.store.toast());
        fixture.editor.beginDelete(empty);
        fixture.editor.deletePendingGroup();
        QCOMPARE(fixture.store.toast().value_or(QString()),
                 QStringLiteral("已删除分组 · 0 台服务器移至未分组"));
    }
};

QTEST_GUILESS_MAIN(TestGroupEditor)
#include "tst_groupeditor.moc"
