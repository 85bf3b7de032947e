/*
 * Exercises ModelContext against a real store file at m_path. Each test opens a container with
 * openStore and works through its main context. It then either calls reopen to read the file back
 * through a new container, or uses queryInteger, queryText and executeSql to inspect or change the
 * file directly. The cases cover the round trip of every field, delete rules for groups, tags,
 * servers and session records, a save refused by SQL triggers, rollback, fetch filters, sort and
 * limit, and loading of session history when it is first asked for.
 */
#include "StoreFixture.h"
#include "TestEnvironment.h"

#include <QSignalSpy>

// The unit of work over a real store file: round trips, delete rules, save failures, rollback,
// fetches and the lazily loaded session history.
class TestModelContext : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestEnvironment> m_environment;
    QString m_path;

    // The caller's container is reset before the new one opens, so two containers never hold the
    // file at the same time here. Callers assign the result back into the same variable.
    std::unique_ptr<ModelContainer> reopen(std::unique_ptr<ModelContainer> &container)
    {
        container.reset();
        return openStore(m_path);
    }

private slots:
    void init()
    {
        m_environment = std::make_unique<TestEnvironment>();
        m_path = m_environment->path("store/Tidewick.sqlite");
    }

    // Every optional field is set in one run and left unset in the other, so both presence and
    // absence are checked after reloading.
    void roundTripsEveryField_data()
    {
        QTest::addColumn<bool>("withOptionals");
        QTest::addRow("optional values present") << true;
        QTest::addRow("optional values absent") << false;
    }
    void roundTripsEveryField()
    {
        QFETCH(bool, withOptionals);
        auto container = openStore(m_path);
        QVERIFY(container);
        ModelContext *context = container->mainContext();

        auto *group =
            new ServerGroup(QUuid::createUuid(), QStringLiteral("生产环境"), 7,
                            withOptionals ? std::optional<QString>(QStringLiteral("#FF6B5E")) : std::nullopt);
        auto *web = new Tag(QUuid::createUuid(), QStringLiteral("网页"));
        auto *db = new Tag(QUuid::createUuid(), QStringLiteral("db"));
        auto *server = new Server;
        const QUuid serverId = server->id();
        server->setName(QStringLiteral("上海-数据库-01"));
        server->setHost(QStringLiteral("10.1.2.3"));
        server->setDomain(QStringLiteral("db01.example.cn"));
        // The largest qint64 as the port, to check that the value comes back unchanged.
        server->setPort(std::numeric_limits<qint64>::max());
        server->setUsername(QStringLiteral("运维"));
        server->setEnvironmentRaw(QStringLiteral("prod"));
        server->setAuthModeRaw(QStringLiteral("password"));
        server->setNotes(QStringLiteral("# 说明\n\n- 主库，勿重启 ✅\n"));
        server->setOwner(QStringLiteral("张三"));
        server->setOsVersion(QStringLiteral("Debian 12"));
        server->setRegion(QStringLiteral("华东"));
        server->setCreatedAt(utc("2024-01-02T03:04:05.678Z"));
        server->setUpdatedAt(utc("2024-02-03T04:05:06.789Z"));
        if (withOptionals) {
            server->setPrivateKeyPath(QStringLiteral("~/.ssh/id_ed25519"));
            server->setExpiryDate(utc("2027-12-31T00:00:00.000Z"));
            server->setLastConnectedAt(utc("2026-11-30T23:59:59.001Z"));
            server->setLastProbeAt(utc("2026-12-01T08:00:00.000Z"));
            // Negative values here and in the exit code below must come back unchanged.
            server->setLastLatencyMs(-1);
        }
        server->setGroup(group);
        server->setTags({db, web});
        auto *session = new SessionRecord;
        const QUuid sessionId = session->id();
        session->setStartedAt(utc("2026-12-01T08:00:00.500Z"));
        if (withOptionals) {
            session->setEndedAt(utc("2026-12-01T09:00:00.000Z"));
            session->setDurationSeconds(3599);
            session->setExitCode(-255);
        }
        session->setEndReasonRaw(QStringLiteral("userClosed"));
        session->setServer(server);
        context->insert(server); // group, tags and the session come with it
        QVERIFY(context->save());

        // The values below are read through a new container, so they come from the file and not
        // from the objects built above.
        container = reopen(container);
        QVERIFY(container);
        auto servers = container->mainContext()->fetch<Server>();
        QVERIFY(servers);
        QCOMPARE(servers->size(), 1);
        Server *loaded = servers->first();
        QCOMPARE(loaded->id(), serverId);
        QCOMPARE(loaded->name(), QStringLiteral("上海-数据库-01"));
        QCOMPARE(loaded->host(), QStringLiteral("10.1.2.3"));
        QCOMPARE(loaded->domain(), QStringLiteral("db01.example.cn"));
        QCOMPARE(loaded->port(), std::numeric_limits<qint64>::max());
        QCOMPARE(loaded->username(), QStringLiteral("运维"));
        QCOMPARE(loaded->environmentRaw(), QStringLiteral("prod"));
        QCOMPARE(loaded->authModeRaw(), QStringLiteral("password"));
        QCOMPARE(loaded->notes(), QStringLiteral("# 说明\n\n- 主库，勿重启 ✅\n"));
        QCOMPARE(loaded->owner(), QStringLiteral("张三"));
        QCOMPARE(loaded->osVersion(), QStringLiteral("Debian 12"));
        QCOMPARE(loaded->region(), QStringLiteral("华东"));
        QCOMPARE(loaded->createdAt(), utc("2024-01-02T03:04:05.678Z"));
        QCOMPARE(loaded->updatedAt(), utc("2024-02-03T04:05:06.789Z"));
        // Presence of each optional must match withOptionals; the values are compared only when
        // present.
        QCOMPARE(loaded->privateKeyPath().has_value(), withOptionals);
        QCOMPARE(loaded->expiryDate().has_value(), withOptionals);
        QCOMPARE(loaded->lastConnectedAt().has_value(), withOptionals);
        QCOMPARE(loaded->lastProbeAt().has_value(), withOptionals);
        QCOMPARE(loaded->lastLatencyMs().has_value(), withOptionals);
        if (withOptionals) {
            QCOMPARE(*loaded->privateKeyPath(), QStringLiteral("~/.ssh/id_ed25519"));
            QCOMPARE(*loaded->expiryDate(), utc("2027-12-31T00:00:00.000Z"));
            QCOMPARE(*loaded->lastConnectedAt(), utc("2026-11-30T23:59:59.001Z"));
            QCOMPARE(*loaded->lastProbeAt(), utc("2026-12-01T08:00:00.000Z"));
            QCOMPARE(*loaded->lastLatencyMs(), -1);
        }

        QVERIFY(loaded->group());
        QCOMPARE(loaded->group()->name(), QStringLiteral("生产环境"));
        QCOMPARE(loaded->group()->sortIndex(), 7);
        QCOMPARE(loaded->group()->colorHex().has_value(), withOptionals);
        // The inverse side, group->servers, is rebuilt on load and holds just the loaded server.
        QCOMPARE(loaded->group()->servers(), QList<Server *>{loaded});
        QCOMPARE(loaded->tags().size(), 2);
        QCOMPARE(loaded->tags()[0]->name(), QStringLiteral("db")); // stored order is kept
        QCOMPARE(loaded->tags()[1]->name(), QStringLiteral("网页"));

        const QList<SessionRecord *> sessions = loaded->sessions();
        QCOMPARE(sessions.size(), 1);
        QCOMPARE(sessions[0]->id(), sessionId);
        QCOMPARE(sessions[0]->server(), loaded);
        QCOMPARE(sessions[0]->startedAt(), utc("2026-12-01T08:00:00.500Z"));
        QCOMPARE(sessions[0]->endReasonRaw(), QStringLiteral("userClosed"));
        QCOMPARE(sessions[0]->endedAt().has_value(), withOptionals);
        QCOMPARE(sessions[0]->durationSeconds().has_value(), withOptionals);
        QCOMPARE(sessions[0]->exitCode().has_value(), withOptionals);
        if (withOptionals) {
            QCOMPARE(*sessions[0]->durationSeconds(), 3599);
            QCOMPARE(*sessions[0]->exitCode(), -255);
        }
    }

    // Removing the group clears the server's group in memory at once and keeps the server live.
    // After save and reopen, the server has no group and no group is fetched.
    void deletingAGroupLeavesItsServersUngrouped()
    {
        auto container = openStore(m_path);
        ModelContext *context = container->mainContext();
        auto *group = new ServerGroup(QUuid::createUuid(), QStringLiteral("测试环境"), 0, std::nullopt);
        auto *server = new Server;
        server->setGroup(group);
        context->insert(server);
        QVERIFY(context->save());

        context->remove(group);
        QCOMPARE(server->group(), nullptr);
        QVERIFY(context->isLive(server));
        QVERIFY(context->save());

        container = reopen(container);
        auto servers = container->mainContext()->fetch<Server>();
        QCOMPARE(servers->size(), 1);
        QCOMPARE(servers->first()->group(), nullptr);
        QVERIFY(container->mainContext()->fetch<ServerGroup>()->isEmpty());
    }

    // Removing a tag takes it off every server and leaves the other tags alone. After the save one
    // serverTags row remains: first with keep.
    void deletingATagRemovesItFromEveryServer()
    {
        auto container = openStore(m_path);
        ModelContext *context = container->mainContext();
        auto *tag = new Tag(QUuid::createUuid(), QStringLiteral("web"));
        auto *keep = new Tag(QUuid::createUuid(), QStringLiteral("keep"));
        auto *first = new Server;
        auto *second = new Server;
        first->setTags({tag, keep});
        second->setTags({tag});
        context->insert(first);
        context->insert(second);
        QVERIFY(context->save());

        context->remove(tag);
        QCOMPARE(first->tags(), QList<Tag *>{keep});
        QVERIFY(second->tags().isEmpty());
        QVERIFY(context->save());
        container = reopen(container);
        QCOMPARE(container->mainContext()->fetch<Server>()->size(), 2);
        QCOMPARE(queryInteger(m_path, "SELECT count(*) FROM serverTags"), 1);
    }

    // The history of a server goes with it, also the records nobody had loaded yet.
    void deletingAServerDeletesItsSessionRecords()
    {
        auto container = openStore(m_path);
        ModelContext *context = container->mainContext();
        auto *doomed = new Server;
        const QUuid doomedId = doomed->id();
        auto *other = new Server;
        // Three sessions for doomed and one for other. None is inserted itself; each reaches the
        // store through its server.
        for (Server *server : {doomed, doomed, doomed, other}) {
            auto *session = new SessionRecord;
            session->setServer(server);
        }
        context->insert(doomed);
        context->insert(other);
        QVERIFY(context->save());

        // After reopening, no session has been asked for yet, so removing the server has to cover
        // records that exist only in the file.
        container = reopen(container);
        context = container->mainContext();
        auto servers = context->fetch<Server>({Predicate::equals("id", doomedId), {}, {}});
        QVERIFY(servers);
        QCOMPARE(servers->size(), 1);
        context->remove(servers->first());
        auto open = context->fetch<SessionRecord>();
        QCOMPARE(open->size(), 1); // gone from fetches before the save
        QVERIFY(context->save());
        // Only other and its one session are left in the file.
        QCOMPARE(queryInteger(m_path, "SELECT count(*) FROM sessionRecords"), 1);
        QCOMPARE(queryInteger(m_path, "SELECT count(*) FROM servers"), 1);
    }

    // Removing a session detaches it from its server, while the server stays live and saved.
    void deletingASessionRecordOnlyRemovesItFromItsServer()
    {
        auto container = openStore(m_path);
        ModelContext *context = container->mainContext();
        auto *server = new Server;
        auto *session = new SessionRecord;
        session->setServer(server);
        context->insert(server);
        QVERIFY(context->save());
        context->remove(session);
        QVERIFY(server->sessions().isEmpty());
        QVERIFY(context->isLive(server));
        QVERIFY(context->save());
        QCOMPARE(queryInteger(m_path, "SELECT count(*) FROM servers"), 1);
    }

    // A save holding both a rename and a new tag is refused by SQL triggers. The file keeps the
    // old name and no tags, the context keeps both pending changes, and no saved signal is
    // emitted. Once the triggers are dropped, the same pending changes save without being redone.
    void failingSaveLeavesChangesPending()
    {
        auto container = openStore(m_path);
        ModelContext *context = container->mainContext();
        auto *server = new Server;
        server->setName(QStringLiteral("旧名字"));
        context->insert(server);
        QVERIFY(context->save());

        // Each trigger aborts with 'refused by test', which the error description must contain.
        QVERIFY(executeSql(m_path, "CREATE TRIGGER refuseUpdate BEFORE UPDATE ON servers "
                                   "BEGIN SELECT RAISE(ABORT, 'refused by test'); END;"
                                   "CREATE TRIGGER refuseInsert BEFORE INSERT ON tags "
                                   "BEGIN SELECT RAISE(ABORT, 'refused by test'); END;"));
        server->setName(QStringLiteral("新名字"));
        auto *tag = new Tag(QUuid::createUuid(), QStringLiteral("标签"));
        context->insert(tag);
        QSignalSpy saved(context, &ModelContext::saved);
        auto failed = context->save();
        QVERIFY(!failed);
        QCOMPARE(failed.error().kind(), StoreError::Kind::writeFailed);
        QVERIFY(failed.error().description().contains(QStringLiteral("refused by test")));
        QCOMPARE(saved.size(), 0);
        QVERIFY(context->hasChanges());
        QCOMPARE(server->name(), QStringLiteral("新名字"));
        QVERIFY(context->isLive(tag));
        QCOMPARE(queryText(m_path, "SELECT name FROM servers"), QStringLiteral("旧名字"));
        QCOMPARE(queryInteger(m_path, "SELECT count(*) FROM tags"), 0);

        QVERIFY(executeSql(m_path, "DROP TRIGGER refuseUpdate; DROP TRIGGER refuseInsert;"));
        QVERIFY(context->save());
        QVERIFY(!context->hasChanges());
        QCOMPARE(queryText(m_path, "SELECT name FROM servers"), QStringLiteral("新名字"));
        QCOMPARE(queryInteger(m_path, "SELECT count(*) FROM tags"), 1);
    }

    // Saved state: edited with name and notes, and deleted with group, tag and one session.
    // Rollback undoes, on the same objects, an unsaved rename, new notes, a group for edited, the
    // removal of deleted and the insert of a new server.
    void rollbackRestoresTheLastSavedStateInPlace()
    {
        auto container = openStore(m_path);
        ModelContext *context = container->mainContext();
        auto *group = new ServerGroup(QUuid::createUuid(), QStringLiteral("基础设施"), 3, std::nullopt);
        auto *tag = new Tag(QUuid::createUuid(), QStringLiteral("core"));
        auto *edited = new Server;
        edited->setName(QStringLiteral("edited"));
        edited->setNotes(QStringLiteral("# 保存过的说明"));
        auto *deleted = new Server;
        deleted->setName(QStringLiteral("deleted"));
        deleted->setGroup(group);
        deleted->setTags({tag});
        auto *history = new SessionRecord;
        history->setServer(deleted);
        context->insert(edited);
        context->insert(deleted);
        QVERIFY(context->save());

        edited->setName(QStringLiteral("changed"));
        edited->setNotes(QStringLiteral("没保存的说明"));
        edited->setGroup(group);
        context->remove(deleted);
        auto *inserted = new Server;
        // QPointer becomes null when the discarded server is destroyed, which lets the test watch
        // for that.
        QPointer<Server> insertedGuard(inserted);
        inserted->setTags({tag});
        context->insert(inserted);
        // Both spies are made just before the rollback, so they count only its signals: one
        // nameChanged for the restored name, and at least one recordInserted as deleted returns.
        QSignalSpy nameChanged(edited, &Server::nameChanged);
        QSignalSpy reinserted(context, &ModelContext::recordInserted);

        QVERIFY(context->rollback());
        QVERIFY(!context->hasChanges());
        QCOMPARE(edited->name(), QStringLiteral("edited"));
        QCOMPARE(nameChanged.size(), 1);
        QCOMPARE(edited->notes(), QStringLiteral("# 保存过的说明"));
        QCOMPARE(edited->group(), nullptr);
        QVERIFY(context->isLive(deleted));
        QCOMPARE(deleted->group(), group);
        QCOMPARE(deleted->tags(), QList<Tag *>{tag});
        QCOMPARE(deleted->sessions(), QList<SessionRecord *>{history});
        // The inverse sides of group and tag are restored as well: each lists deleted again and
        // does not list edited.
        QCOMPARE(group->servers(), QList<Server *>{deleted});
        QCOMPARE(tag->servers(), QList<Server *>{deleted});
        QVERIFY(!context->isLive(inserted));
        QVERIFY(reinserted.size() >= 1);
        // Two servers, edited and deleted, are fetched; the discarded insert is not.
        QCOMPARE(context->fetch<Server>()->size(), 2);

        // The discarded record goes later, from the event loop, never under a caller's feet.
        QVERIFY(insertedGuard);
        // QTRY_VERIFY runs the event loop until the guard is null or the wait times out.
        QTRY_VERIFY(!insertedGuard);
        QVERIFY(context->save()); // nothing left to write
        container = reopen(container);
        QCOMPARE(container->mainContext()->fetch<Server>()->size(), 2);
    }

    // A removed record stays alive through event processing before the save and right after the
    // save returns. It is destroyed only when the event loop runs after that.
    void deletedRecordsAreDestroyedOnlyAfterTheSave()
    {
        auto container = openStore(m_path);
        ModelContext *context = container->mainContext();
        QPointer<Server> server(new Server);
        context->insert(server);
        QVERIFY(context->save());
        context->remove(server);
        QCoreApplication::processEvents();
        QVERIFY(server);
        QVERIFY(context->save());
        QVERIFY(server);
        QTRY_VERIFY(!server);
    }

    // Groups b, c, a, c are inserted and never saved, so every fetch below works on unsaved
    // records. Filtering on "c" finds both duplicates. Sorting descending with a limit of 3 drops
    // a. No group has a colorHex, so all 4 match isAbsent.
    void fetchFiltersSortsAndLimits()
    {
        auto container = openStore(m_path);
        ModelContext *context = container->mainContext();
        for (const char *name : {"b", "c", "a", "c"}) {
            auto *group = new ServerGroup(QUuid::createUuid(), QString::fromLatin1(name), 0, std::nullopt);
            context->insert(group);
        }
        auto named = context->fetch<ServerGroup>({Predicate::equals("name", QStringLiteral("c")), {}, {}});
        QCOMPARE(named->size(), 2);
        auto sorted = context->fetch<ServerGroup>({{}, SortKey{"name", false}, 3});
        QStringList names;
        for (ServerGroup *group : *sorted)
            names << group->name();
        QCOMPARE(names, (QStringList{"c", "c", "b"}));
        // A limit of 0 gives a successful empty list, while an empty limit means no limit at all.
        auto none = context->fetch<ServerGroup>({{}, {}, 0});
        QVERIFY(none && none->isEmpty());
        auto absent = context->fetch<ServerGroup>({Predicate::isAbsent("colorHex"), {}, {}});
        QCOMPARE(absent->size(), 4);

        // An unknown property name is an error of kind invalidQuery, not an empty result.
        auto invalid = context->fetch<ServerGroup>({Predicate::equals("nosuch", 1), {}, {}});
        QVERIFY(!invalid);
        QCOMPARE(invalid.error().kind(), StoreError::Kind::invalidQuery);
    }

    void sessionFetchesSeeUnsavedChanges()
    {
        auto container = openStore(m_path);
        ModelContext *context = container->mainContext();
        auto *server = new Server;
        auto *closedLater = new SessionRecord;
        closedLater->setServer(server);
        auto *stillOpen = new SessionRecord;
        stillOpen->setServer(server);
        context->insert(server);
        QVERIFY(context->save());

        container = reopen(container);
        context = container->mainContext();
        auto open = context->fetch<SessionRecord>({Predicate::isAbsent("endedAt"), {}, {}});
        QCOMPARE(open->size(), 2);
        // The unsaved endedAt must take this record out of the next isAbsent fetch, while the
        // unsaved fresh record joins it, so the count stays at 2.
        open->first()->setEndedAt(QDateTime::currentDateTimeUtc());
        auto *fresh = new SessionRecord;
        fresh->setServer(context->fetch<Server>()->first());
        context->insert(fresh);
        open =
            context->fetch<SessionRecord>({Predicate::isAbsent("endedAt"), SortKey{"startedAt", false}, {}});
        QCOMPARE(open->size(), 2);
        QVERIFY(open->contains(fresh));
        QVERIFY(!open->contains(closedLater));
    }

    // The history is read from the file when it is first asked for, not when the store opens.
    void sessionHistoryLoadsWhenAskedFor()
    {
        auto container = openStore(m_path);
        ModelContext *context = container->mainContext();
        auto *server = new Server;
        for (int i = 0; i < 3; ++i)
            (new SessionRecord)->setServer(server);
        context->insert(server);
        QVERIFY(context->save());

        container = reopen(container);
        // The row is deleted straight in the file after reopening but before sessions() is first
        // called. Reading 2 shows the history was loaded at that first call, after the delete.
        // Inserting an unsaved record then gives 3 without any save.
        QVERIFY(
            executeSql(m_path, "DELETE FROM sessionRecords WHERE pk = (SELECT min(pk) FROM sessionRecords)"));
        Server *loaded = container->mainContext()->fetch<Server>()->first();
        QCOMPARE(loaded->sessions().size(), 2);
        auto *added = new SessionRecord;
        added->setServer(loaded);
        container->mainContext()->insert(added);
        QCOMPARE(loaded->sessions().size(), 3);
    }
};

QTEST_GUILESS_MAIN(TestModelContext)
#include "tst_modelcontext.moc"
