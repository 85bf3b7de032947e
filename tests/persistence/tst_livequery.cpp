/*
 * Checks that LiveQuery, an item model over the records of one type in a ModelContext, keeps its
 * rows in step with the context. Rows follow inserts, removals, property changes and rollback, all
 * before any save. init opens a fresh store for each test and cleanup resets its container.
 * Records are added with addServer and read back with names, which lists the name property of
 * query.records() in model order. QAbstractItemModelTester watches the model during the changes
 * and turns inconsistent model signals into test failures.
 */
#include "StoreFixture.h"
#include "TestEnvironment.h"
#include "persistence/LiveQuery.h"

#include <QAbstractItemModelTester>

// Live queries follow inserts, deletes and property changes at once, before anything is saved.
class TestLiveQuery : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestEnvironment> m_environment;
    std::unique_ptr<ModelContainer> m_container;
    // Points into m_container and is valid only while that container lives; cleanup resets the
    // container after each test.
    ModelContext *m_context = nullptr;

    // Reads the "name" Qt property, so a record without one yields an empty string.
    static QStringList names(const LiveQuery &query)
    {
        QStringList names;
        for (Record *record : query.records())
            names << record->property("name").toString();
        return names;
    }

    Server *addServer(const QString &name)
    {
        auto *server = new Server;
        server->setName(name);
        m_context->insert(server);
        return server;
    }

private slots:
    void init()
    {
        m_environment = std::make_unique<TestEnvironment>();
        m_container = openStore(m_environment->path("Tidewick.sqlite"));
        QVERIFY(m_container);
        m_context = m_container->mainContext();
    }

    // The container goes before the environment, which the next init replaces.
    void cleanup() { m_container.reset(); }

    // Only b is saved. d and a are added after the query exists and still appear in their sorted
    // places. Renaming a to e moves it last, and renaming it to c moves it between b and d, so a
    // property change sorts the record again. Rollback leaves just the saved b.
    void followsInsertsRenamesAndDeletesInSortOrder()
    {
        addServer(QStringLiteral("b"));
        QVERIFY(m_context->save());
        // No predicate, sort by name with true, which gives ascending order ("a", "b", "d"), and
        // no limit.
        LiveQuery query(m_context, RecordType::server, {{}, SortKey{"name", true}, {}});
        QAbstractItemModelTester tester(&query, QAbstractItemModelTester::FailureReportingMode::QtTest);

        Server *d = addServer(QStringLiteral("d"));
        Server *a = addServer(QStringLiteral("a"));
        QCOMPARE(names(query), (QStringList{"a", "b", "d"}));
        a->setName(QStringLiteral("e"));
        QCOMPARE(names(query), (QStringList{"b", "d", "e"}));
        a->setName(QStringLiteral("c"));
        QCOMPARE(names(query), (QStringList{"b", "c", "d"}));
        m_context->remove(d);
        QCOMPARE(names(query), (QStringList{"b", "c"}));
        QCOMPARE(query.count(), 2);
        // RecordRole returns the record object itself, so row 1 is the same Server pointer a.
        QCOMPARE(query.data(query.index(1), LiveQuery::RecordRole).value<QObject *>(), a);

        QVERIFY(m_context->rollback());
        QCOMPARE(names(query), (QStringList{"b"}));
    }

    // The two queries split the servers by group: equality with the group, and no group at all.
    // Moving outside into the group moves it between the queries. Removing the group leaves both
    // servers ungrouped, so both move to the isAbsent query.
    void followsMembershipOfAnEqualityPredicate()
    {
        auto *group = new ServerGroup(QUuid::createUuid(), QStringLiteral("开发环境"), 0, std::nullopt);
        m_context->insert(group);
        Server *inGroup = addServer(QStringLiteral("in"));
        inGroup->setGroup(group);
        Server *outside = addServer(QStringLiteral("out"));
        QVERIFY(m_context->save());

        const QVariant groupValue = QVariant::fromValue(static_cast<QObject *>(group));
        LiveQuery members(m_context, RecordType::server, {Predicate::equals("group", groupValue), {}, {}});
        LiveQuery ungrouped(m_context, RecordType::server, {Predicate::isAbsent("group"), {}, {}});
        QAbstractItemModelTester tester(&members, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(names(members), QStringList{"in"});
        QCOMPARE(names(ungrouped), QStringList{"out"});

        outside->setGroup(group);
        QCOMPARE(names(members), (QStringList{"in", "out"}));
        QVERIFY(ungrouped.records().isEmpty());
        m_context->remove(group);
        QVERIFY(members.records().isEmpty());
        QCOMPARE(names(ungrouped), (QStringList{"in", "out"}));
    }

    // Three sessions one minute apart, the middle one on other, so the history of server starts
    // with 2. With startedAt sorted descending (false), the later unsaved record becomes row 0.
    // Removing the server empties the history before any save.
    void sessionHistoryOfOneServerIncludesUnsavedRecords()
    {
        Server *server = addServer(QStringLiteral("s"));
        Server *other = addServer(QStringLiteral("o"));
        for (int minute = 0; minute < 3; ++minute) {
            auto *session = new SessionRecord;
            session->setStartedAt(utc("2026-01-01T10:00:00.000Z").addSecs(60 * minute));
            session->setServer(minute == 1 ? other : server);
            m_context->insert(session);
        }
        QVERIFY(m_context->save());

        const QVariant serverValue = QVariant::fromValue(static_cast<QObject *>(server));
        LiveQuery history(m_context, RecordType::session,
                          {Predicate::equals("server", serverValue), SortKey{"startedAt", false}, {}});
        QAbstractItemModelTester tester(&history, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(history.count(), 2);

        auto *newest = new SessionRecord;
        newest->setStartedAt(utc("2026-01-02T00:00:00.000Z"));
        newest->setServer(server);
        m_context->insert(newest);
        QCOMPARE(history.count(), 3);
        QCOMPARE(history.get(0), newest);
        m_context->remove(server);
        QCOMPARE(history.count(), 0);
    }

    // Used the way QML builds a component: setters before componentComplete only record the
    // settings, and the first fetch happens at componentComplete. After that, a filter change
    // fetches again at once. The two servers are never saved, yet both appear; descending order
    // puts y before x.
    void refreshesWhenQmlChangesTheQuery()
    {
        addServer(QStringLiteral("x"));
        addServer(QStringLiteral("y"));
        LiveQuery query;
        query.classBegin();
        query.setContext(m_context);
        query.setRecordTypeName(QStringLiteral("Server"));
        query.setSortKey(QStringLiteral("name"));
        query.setAscending(false);
        QCOMPARE(query.count(), 0); // nothing is fetched before the component is complete
        query.componentComplete();
        QCOMPARE(names(query), (QStringList{"y", "x"}));
        query.setFilterKey(QStringLiteral("name"));
        query.setFilterValue(QStringLiteral("x"));
        QCOMPARE(names(query), QStringList{"x"});
    }
};

QTEST_GUILESS_MAIN(TestLiveQuery)
#include "tst_livequery.moc"
