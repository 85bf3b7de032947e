/*
 * Exercises the backup export and import against real store files, each test starting from a fresh
 * TestEnvironment made in init. Helpers build records in a ModelContext, and exported and imported
 * wrap export and the decode, plan and apply chain. Checks compare exported documents, whole-store
 * dumps or direct SQL counts, so they see what reached disk and not only objects in memory. The
 * plan and apply steps are kept apart on purpose: makePlan decides against a list of servers, and
 * apply is then checked against the store it actually writes, even when that store changed in
 * between. Helper failures that are not under test end the run with qFatal rather than letting a
 * test pass on a broken setup.
 */
#include "StoreDump.h"
#include "TestEnvironment.h"
#include "services/BackupImportRun.h"
#include "services/BackupService.h"

// Export from and import into a real store file: the round trip, how a plan reuses groups and
// tags and skips servers by name, identifier collisions, and that a failed import leaves the store
// exactly as it was.
class TestBackupService : public QObject {
    Q_OBJECT

private:
    // Replaced in init before every test slot, so each test works in an empty directory and the
    // previous environment is released at that moment.
    std::unique_ptr<TestEnvironment> m_environment;

    // Each name gets its own subdirectory holding a file of the same name, so "source" and
    // "target" are separate stores while two openStore calls with one name share a single file.
    QString storePath(const char *name) const
    {
        return m_environment->path(QStringLiteral("%1/Tidewick.sqlite").arg(name));
    }

    // Inserts a server with only the fields every test needs and does not save it; callers save
    // when rows must be on disk, or leave the insert pending when the unsaved state is the point.
    static Server *addServer(ModelContext &context, const QString &name, ServerGroup *group = nullptr)
    {
        auto *server = new Server;
        server->setName(name);
        server->setHost(QStringLiteral("10.0.0.1"));
        server->setUsername(QStringLiteral("root"));
        server->setGroup(group);
        context.insert(server);
        return server;
    }

    // The session is inserted unsaved; server may be null, which fillStore uses to make a record
    // that the export must drop.
    static SessionRecord *addSession(ModelContext &context, Server *server, const char *startedAt)
    {
        auto *session = new SessionRecord;
        session->setStartedAt(utc(startedAt));
        session->setEndReason(SessionEndReason::exited);
        session->setServer(server);
        context.insert(session);
        return session;
    }

    // Every kind of record with every field set, sub-second dates and Chinese text.
    static void fillStore(ModelContext &context)
    {
        // One group with a colour and sort index 0, and one with no colour and index 9 that no
        // server uses, so the round trip covers an unused group and an absent optional value.
        auto *production =
            new ServerGroup(QUuid::createUuid(), QStringLiteral("生产环境"), 0, QStringLiteral("#FF6B5E"));
        auto *empty = new ServerGroup(QUuid::createUuid(), QStringLiteral("空分组"), 9, std::nullopt);
        // Two tags, one with a slash and mixed scripts in its name.
        auto *db = new Tag(QUuid::createUuid(), QStringLiteral("数据库"));
        auto *web = new Tag(QUuid::createUuid(), QStringLiteral("web/前端"));
        context.insert(production);
        context.insert(empty);
        context.insert(db);
        context.insert(web);

        // Every optional field of this server is set, with millisecond timestamps, so the round
        // trip shows which parts survive the file.
        Server *full = addServer(context, QStringLiteral("上海-数据库-01"), production);
        full->setHost(QStringLiteral("10.1.2.3"));
        full->setDomain(QStringLiteral("db01.example.cn"));
        full->setPort(2222);
        full->setUsername(QStringLiteral("运维"));
        full->setEnvironmentRaw(QStringLiteral("prod"));
        full->setAuthModeRaw(QStringLiteral("password"));
        full->setPrivateKeyPath(QStringLiteral("~/.ssh/id_ed25519"));
        full->setNotes(QStringLiteral("# 说明\n\n- 主库，勿重启 ✅\n- 路径 /var/lib/mysql\n"));
        full->setOwner(QStringLiteral("张三"));
        full->setExpiryDate(utc("2027-01-01T00:00:00.250Z"));
        full->setOsVersion(QStringLiteral("Debian 12"));
        full->setRegion(QStringLiteral("华东"));
        full->setCreatedAt(utc("2024-01-02T03:04:05.678Z"));
        full->setUpdatedAt(utc("2024-02-03T04:05:06.789Z"));
        full->setLastConnectedAt(utc("2025-03-01T08:30:00.001Z"));
        full->setLastProbeAt(utc("2025-03-01T08:31:00Z"));
        // The largest qint64 checks that the latency survives JSON encoding without losing
        // precision; roundTripRestoresEveryField compares it exactly.
        full->setLastLatencyMs(std::numeric_limits<qint64>::max());
        // Tags are given as web then db, and the round trip compares tagIDs in that same order.
        full->setTags({web, db});

        Server *bare = addServer(context, QStringLiteral("bare"));
        // An empty key path, which must come back as an empty string after the round trip.
        bare->setPrivateKeyPath(QStringLiteral(""));
        bare->setCreatedAt(utc("2023-05-06T07:08:09Z"));
        bare->setUpdatedAt(utc("2023-05-06T07:08:09Z"));

        // A finished session with end time, duration and a negative exit code, so signed values
        // and every session field are exercised.
        SessionRecord *closed = addSession(context, full, "2025-03-01T08:30:00.500Z");
        closed->setEndedAt(utc("2025-03-01T09:30:00.900Z"));
        closed->setDurationSeconds(3600);
        closed->setExitCode(-255);
        // An end reason the model does not know, stored raw; the file keeps the text and reading
        // it back from the store yields interrupted.
        addSession(context, bare, "2025-03-02T00:00:00Z")->setEndReasonRaw(QStringLiteral("somethingNew"));
        addSession(context, full, "2025-03-03T00:00:00Z");
        // A session with no server; the export leaves it out, which is why three sessions are
        // expected rather than four.
        addSession(context, nullptr, "2025-03-04T00:00:00Z");
        // QVERIFY inside this helper only returns from fillStore; the failure is still recorded
        // for the calling test.
        QVERIFY(context.save());
    }

    // Export must succeed for every caller, so an error aborts the whole run with its description.
    static BackupDocument exported(ModelContext &context)
    {
        auto document = BackupService::makeDocument(context);
        if (!document)
            qFatal("cannot export: %s", qPrintable(document.error().description()));
        return *document;
    }

    // The whole import as the user runs it: read the file, plan against the store, apply.
    static Expected<BackupService::ImportSummary, QString> importFile(const QByteArray &file,
                                                                      ModelContext &context)
    {
        // Each step stops at its first error and passes on only the description text, which
        // badFilesLeaveTheStoreAsItWas compares with the message shown to the user.
        auto document = BackupService::decode(file);
        if (!document)
            return Unexpected{document.error().description()};
        // The plan is made against the servers the context fetches at this moment, pending inserts
        // included.
        auto servers = context.fetch<Server>();
        if (!servers)
            return Unexpected{servers.error().description()};
        const auto plan = BackupService::makePlan(*document, *servers);
        auto summary = BackupService::apply(*document, plan, context);
        if (!summary)
            return Unexpected{summary.error().description()};
        return *summary;
    }

    // Goes through encode so every import in these tests also passes through the JSON writer and
    // reader, not just the in-memory document.
    static BackupService::ImportSummary imported(const BackupDocument &document, ModelContext &context)
    {
        auto summary = importFile(BackupService::encode(document), context);
        if (!summary)
            qFatal("cannot import: %s", qPrintable(summary.error()));
        return *summary;
    }

    static QUuid uuid(const char *text) { return QUuid::fromString(QLatin1String(text)); }

    // A minimal server that passes validation; updatedAt equals createdAt, and optional fields
    // such as groupID, tagIDs and jumpServerID stay empty unless a test sets them.
    static ServerDTO serverDTO(const char *id, const QString &name)
    {
        ServerDTO server;
        server.id = uuid(id);
        server.name = name;
        server.host = QStringLiteral("10.9.9.9");
        server.port = 22;
        server.username = QStringLiteral("deploy");
        server.environment = QStringLiteral("dev");
        server.authMode = QStringLiteral("keyAgent");
        server.createdAt = utc("2025-01-01T00:00:00Z");
        server.updatedAt = server.createdAt;
        return server;
    }

    // serverId is parsed with the same rule as the server's id, so passing the same text links the
    // session to that serverDTO.
    static SessionRecordDTO sessionDTO(const char *id, const char *serverId)
    {
        SessionRecordDTO session;
        session.id = uuid(id);
        session.startedAt = utc("2025-01-02T00:00:00Z");
        session.endReason = QStringLiteral("exited");
        session.serverID = uuid(serverId);
        return session;
    }

    // A failed fetch becomes an empty list, so it shows up as a count mismatch in the calling
    // check rather than a crash.
    template <typename R> static QList<R *> all(ModelContext &context)
    {
        auto records = context.fetch<R>();
        return records ? *records : QList<R *>();
    }

    // Every stored "server>jump host" link, sorted.
    static QStringList jumpLinks(ModelContext &context)
    {
        // Sorted so comparisons do not depend on the order in which servers are fetched.
        QStringList found;
        for (const Server *server : all<Server>(context)) {
            if (server->jumpServer())
                found << server->name() + ">" + server->jumpServer()->name();
        }
        found.sort();
        return found;
    }

private slots:
    // Runs before each test slot and each data row, giving every one an empty directory.
    void init() { m_environment = std::make_unique<TestEnvironment>(); }

    void roundTripRestoresEveryField()
    {
        // Source and target are separate files, so the import cannot see rows written by the
        // export side.
        auto source = openStore(storePath("source"));
        fillStore(*source->mainContext());
        const BackupDocument original = exported(*source->mainContext());
        QCOMPARE(original.sessions.size(), 3); // the record without a server is left out

        auto target = openStore(storePath("target"));
        const auto summary = imported(original, *target->mainContext());
        // Two servers added, none skipped and three sessions; the fields are in the order added,
        // skipped, sessions, as namesRepeatedInOneBackupAreImportedOnce also relies on.
        QCOMPARE(summary, (BackupService::ImportSummary{2, 0, 3}));
        // Closing and reopening the target makes the second export read from disk, not from
        // objects the import left in memory.
        target.reset();
        target = openStore(storePath("target"));
        const BackupDocument restored = exported(*target->mainContext());

        // The file keeps whole seconds, everything else comes back unchanged, identifiers included.
        auto decoded = BackupService::decode(BackupService::encode(original));
        QVERIFY(decoded);
        QCOMPARE(decoded->sessions[1].endReason, QStringLiteral("somethingNew"));
        decoded->sessions[1].endReason = QStringLiteral("interrupted"); // unknown reasons read as interrupted
        // Restored is compared with the decoded file rather than the original, because the file
        // has already dropped the sub-second parts.
        QCOMPARE(restored.groups, decoded->groups);
        QCOMPARE(restored.tags, decoded->tags);
        QCOMPARE(restored.servers, decoded->servers);
        QCOMPARE(restored.sessions, decoded->sessions);

        const ServerDTO &full = restored.servers.first();
        QCOMPARE(full.id, original.servers.first().id);
        QCOMPARE(full.notes, QStringLiteral("# 说明\n\n- 主库，勿重启 ✅\n- 路径 /var/lib/mysql\n"));
        // For example 03:04:05.678 in the source comes back as 03:04:05.
        QCOMPARE(full.createdAt, utc("2024-01-02T03:04:05Z"));
        // And 08:30:00.001 comes back as 08:30:00.
        QCOMPARE(full.lastConnectedAt, utc("2025-03-01T08:30:00Z"));
        QCOMPARE(full.lastLatencyMs, std::numeric_limits<qint64>::max());
        QCOMPARE(full.tagIDs, original.servers.first().tagIDs);
        QCOMPARE(restored.servers.last().privateKeyPath, QStringLiteral(""));
        QCOMPARE(restored.sessions.first().exitCode, -255);
    }

    // The export is what a save would leave: an unsaved edit, insert or deletion of a session record
    // counts, rows not read yet come from the file, and a server deleted but not saved takes its
    // history with it (the file never names a server it does not hold).
    void exportSeesUnsavedSessionChanges()
    {
        {
            auto store = openStore(storePath("store"));
            ModelContext &context = *store->mainContext();
            Server *kept = addServer(context, QStringLiteral("kept"));
            addSession(context, kept, "2025-01-01T00:00:00Z");
            addSession(context, kept, "2025-01-02T00:00:00Z");
            addSession(context, addServer(context, QStringLiteral("other")), "2025-01-03T00:00:00Z");
            addSession(context, addServer(context, QStringLiteral("gone")), "2025-01-04T00:00:00Z");
            QVERIFY(context.save());
        }
        auto store = openStore(storePath("store"));
        ModelContext &context = *store->mainContext();
        QHash<QString, Server *> servers;
        for (Server *server : all<Server>(context))
            servers.insert(server->name(), server);
        // The two sessions of "kept", fetched through the relation.
        const QList<SessionRecord *> history = servers.value(QStringLiteral("kept"))->sessions();
        // The 1 January record is edited and the 2 January one removed, neither saved.
        for (SessionRecord *session : history) {
            if (session->startedAt() == utc("2025-01-01T00:00:00Z"))
                session->setExitCode(7);
            else
                context.remove(session);
        }
        // An unsaved insertion, which must appear in the export as well.
        addSession(context, servers.value(QStringLiteral("kept")), "2025-01-05T00:00:00Z");
        // Removing "gone" without saving must also drop its 4 January session from the export.
        context.remove(servers.value(QStringLiteral("gone")));

        QStringList sessions;
        // Each exported session is reduced to its start, optional exit code and owning server
        // name, so one list comparison covers all of them.
        for (const SessionRecordDTO &session : exported(context).sessions) {
            QString seen = session.startedAt.toString(Qt::ISODate);
            if (session.exitCode)
                seen += QStringLiteral(" exit ") + QString::number(*session.exitCode);
            // Maps serverID back to a name by scanning every server, including the removed "gone".
            for (auto server = servers.cbegin(); server != servers.cend(); ++server) {
                if (session.serverID == server.value()->id())
                    seen += QStringLiteral(" of ") + server.key();
            }
            sessions << seen;
        }
        // Expected: the edited record with exit 7, the untouched one of "other" read from the
        // file, and the new one; 2 January was removed and 4 January left with its server.
        QCOMPARE(sessions, (QStringList{QStringLiteral("2025-01-01T00:00:00Z exit 7 of kept"),
                                        QStringLiteral("2025-01-03T00:00:00Z of other"),
                                        QStringLiteral("2025-01-05T00:00:00Z of kept")}));
    }

    void exportOfAnEmptyStore()
    {
        auto store = openStore(storePath("store"));
        // The window opens one second before the call and closes after it, and exportedAt must
        // fall inside.
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
        const BackupDocument document = exported(*store->mainContext());
        // An empty store still yields version 1 with all four lists empty.
        QCOMPARE(document.version, 1);
        QVERIFY(document.exportedAt >= before && document.exportedAt <= QDateTime::currentDateTimeUtc());
        QVERIFY(document.groups.isEmpty() && document.tags.isEmpty());
        QVERIFY(document.servers.isEmpty() && document.sessions.isEmpty());
    }

    void planSkipsExistingNamesExactly()
    {
        auto store = openStore(storePath("store"));
        ModelContext &context = *store->mainContext();
        // Not saved, yet the fetch returns it, so the plan skips the file's server with exactly
        // this name.
        addServer(context, QStringLiteral("web"));
        BackupDocument document;
        // The exact "web" is skipped; "Web" differs in case and "web " has a trailing space, so
        // both are new; the second "Web" repeats a name the file already adds and is skipped.
        document.servers << serverDTO("00000000-0000-0000-0000-000000000001", QStringLiteral("web"))
                         << serverDTO("00000000-0000-0000-0000-000000000002", QStringLiteral("Web"))
                         << serverDTO("00000000-0000-0000-0000-000000000003", QStringLiteral("web "))
                         << serverDTO("00000000-0000-0000-0000-000000000004", QStringLiteral("Web"));
        // Sessions of skipped servers 1 and 4 are not counted, so only the session of server 2
        // makes sessionCount 1.
        document.sessions
            << sessionDTO("00000000-0000-0000-0000-0000000000a1", "00000000-0000-0000-0000-000000000001")
            << sessionDTO("00000000-0000-0000-0000-0000000000a2", "00000000-0000-0000-0000-000000000002")
            << sessionDTO("00000000-0000-0000-0000-0000000000a3", "00000000-0000-0000-0000-000000000004");

        const auto plan = BackupService::makePlan(document, all<Server>(context));
        QCOMPARE(plan.newServers, (QList<ServerDTO>{document.servers[1], document.servers[2]}));
        // One skipped name per skipped server, in file order, duplicates kept.
        QCOMPARE(plan.skippedServerNames, (QStringList{QStringLiteral("web"), QStringLiteral("Web")}));
        QCOMPARE(plan.sessionCount, 1);
        // The message reports two new servers, one session record and two skipped servers.
        QCOMPARE(
            BackupService::confirmationMessage(plan),
            QStringLiteral("将新增 2 台服务器与 1 条连接记录；2 台同名服务器将跳过。分组与标签按名称复用。"));
    }

    // A name the backup repeats is imported once, with the session records of its first server;
    // the later servers of that name are skipped like those already in the store.
    void namesRepeatedInOneBackupAreImportedOnce_data()
    {
        // existing is saved first, inFile becomes the backup, expectedNames is the final fetch
        // order and skipped is the count the summary must report.
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QStringList>("inFile");
        QTest::addColumn<QStringList>("expectedNames");
        QTest::addColumn<int>("skipped");
        QTest::addRow("twice") << QStringList{} << QStringList{"db", "db"} << QStringList{"db"} << 1;
        // Of three "db" entries the first is imported and the other two are skipped.
        QTest::addRow("three times among others")
            << QStringList{} << QStringList{"a", "db", "b", "db", "db"} << QStringList{"a", "db", "b"} << 2;
        // Both file entries are skipped, so nothing is added and the store keeps its single "db".
        QTest::addRow("twice and already in the store")
            << QStringList{"db"} << QStringList{"db", "db"} << QStringList{"db"} << 2;
        // Names are compared exactly, so case or a trailing space makes three distinct servers.
        QTest::addRow("case and spaces make other names")
            << QStringList{} << QStringList{"db", "DB", "db "} << QStringList{"db", "DB", "db "} << 0;
    }
    void namesRepeatedInOneBackupAreImportedOnce()
    {
        QFETCH(QStringList, existing);
        QFETCH(QStringList, inFile);
        QFETCH(QStringList, expectedNames);
        QFETCH(int, skipped);
        auto store = openStore(storePath("store"));
        ModelContext &context = *store->mainContext();
        for (const QString &name : existing)
            addServer(context, name);
        QVERIFY(context.save());
        BackupDocument document;
        // Each file server gets one session pointing at it, so each imported server should own
        // exactly one record.
        for (int i = 0; i < inFile.size(); ++i) {
            // Identifiers end in i + 10, giving two digits for the first ninety rows; for i = 0
            // the server is …000000000010 and its session …000000000110.
            const QByteArray server =
                QStringLiteral("00000000-0000-0000-0000-0000000000%1").arg(i + 10).toLatin1();
            const QByteArray session =
                QStringLiteral("00000000-0000-0000-0000-0000000001%1").arg(i + 10).toLatin1();
            document.servers << serverDTO(server.constData(), inFile[i]);
            document.sessions << sessionDTO(session.constData(), server.constData());
        }

        // For example the row twice and already in the store gives 1 − 1 = 0 added.
        const qsizetype added = expectedNames.size() - existing.size();
        const auto plan = BackupService::makePlan(document, all<Server>(context));
        QCOMPARE(plan.newServers.size(), added);
        // One session per file server, so only the sessions of added servers count.
        QCOMPARE(plan.sessionCount, added);
        QCOMPARE(imported(document, context), (BackupService::ImportSummary{added, skipped, added}));
        QStringList names;
        for (const Server *server : all<Server>(context)) {
            names << server->name();
            // Stored servers own no sessions; each imported one owns only the record of the first
            // file server with its name.
            QCOMPARE(server->sessions().size(), existing.contains(server->name()) ? 0 : 1);
        }
        // Stored servers come first, then the imported ones in file order.
        QCOMPARE(names, expectedNames);
    }

    void confirmationMessages_data()
    {
        QTest::addColumn<int>("newServers");
        QTest::addColumn<int>("sessions");
        QTest::addColumn<int>("skipped");
        QTest::addColumn<QString>("message");
        QTest::addRow("servers only") << 2 << 0 << 0 << "将新增 2 台服务器。分组与标签按名称复用。";
        QTest::addRow("with sessions")
            << 1 << 4 << 0 << "将新增 1 台服务器与 4 条连接记录。分组与标签按名称复用。";
        QTest::addRow("nothing new") << 0 << 0 << 3
                                     << "备份中没有可导入的服务器（3 台同名服务器已存在，将跳过）。";
    }
    void confirmationMessages()
    {
        QFETCH(int, newServers);
        QFETCH(int, sessions);
        QFETCH(int, skipped);
        QFETCH(QString, message);
        // A hand-built plan: newServers holds default entries because only its size reaches the
        // message.
        BackupService::ImportPlan plan;
        plan.newServers.resize(newServers);
        plan.sessionCount = sessions;
        // Every skipped name is the same "s"; the message counts entries, not distinct names.
        for (int i = 0; i < skipped; ++i)
            plan.skippedServerNames << QStringLiteral("s");
        QCOMPARE(BackupService::confirmationMessage(plan), message);
    }

    // A backup of servers a, b, c and web ("web" is already in the store) whose jump hosts are
    // given as "a>b" (a through b; x is a server the file does not hold): the links the import
    // makes, and how many new servers the plan says connect directly.
    void jumpHostsOfABackup_data()
    {
        // Each link "p>q" sets p's jump host to q's identifier; imported lists the links found
        // after import, and direct is the plan's count of new servers whose jump host cannot be
        // resolved.
        QTest::addColumn<QStringList>("links");
        QTest::addColumn<QString>("imported");
        QTest::addColumn<int>("direct");
        QTest::addRow("jump host in the file") << QStringList{"a>b"} << "a>b" << 0;
        QTest::addRow("a chain in the file") << QStringList{"a>b", "b>c"} << "a>b b>c" << 0;
        // The file's "web" is skipped by name, so a's link resolves to the server already stored.
        QTest::addRow("jump host skipped by name: the stored one") << QStringList{"a>web"} << "a>web" << 0;
        // x is not in the file, so a is imported without a jump host and counted as direct.
        QTest::addRow("jump host not in the file") << QStringList{"a>x", "b>c"} << "b>c" << 1;
        // In the cycle c>a is dropped and c counts as direct.
        QTest::addRow("a cycle keeps its first link") << QStringList{"a>b", "b>c", "c>a"} << "a>b b>c" << 1;
        // A server through itself is dropped, leaving no link and one direct server.
        QTest::addRow("a server through itself") << QStringList{"a>a"} << "" << 1;
    }
    void jumpHostsOfABackup()
    {
        QFETCH(QStringList, links);
        QFETCH(QString, imported);
        QFETCH(int, direct);
        // "x" has an identifier but no server in the backup, so links to it cannot resolve.
        const QHash<QString, QUuid> ids{{"a", uuid("00000000-0000-0000-0000-0000000000a1")},
                                        {"b", uuid("00000000-0000-0000-0000-0000000000b1")},
                                        {"c", uuid("00000000-0000-0000-0000-0000000000c1")},
                                        {"web", uuid("00000000-0000-0000-0000-0000000000d1")},
                                        {"x", uuid("00000000-0000-0000-0000-0000000000e1")}};
        BackupDocument document;
        for (const char *name : {"a", "b", "c", "web"}) {
            // The placeholder identifier is replaced on the next line with the one from ids.
            ServerDTO dto = serverDTO("00000000-0000-0000-0000-000000000000", QString::fromLatin1(name));
            dto.id = ids.value(QString::fromLatin1(name));
            // Every link whose left side names this server sets its jump host; with several, the
            // last one wins.
            for (const QString &link : std::as_const(links)) {
                if (link.section('>', 0, 0) == QLatin1String(name))
                    dto.jumpServerID = ids.value(link.section('>', 1));
            }
            document.servers << dto;
        }
        auto store = openStore(storePath("target"));
        // Saved before planning, so the file's "web" is skipped.
        addServer(*store->mainContext(), QStringLiteral("web"));
        QVERIFY(store->mainContext()->save());

        const BackupService::ImportPlan plan =
            BackupService::makePlan(document, all<Server>(*store->mainContext()));
        QCOMPARE(plan.directServers, direct);
        // The direct-connection sentence with its count appears in the message exactly when direct
        // is above zero.
        QCOMPARE(BackupService::confirmationMessage(plan).contains(
                     QStringLiteral("%1 台服务器的跳板机不在备份中，将直接连接。").arg(direct)),
                 direct > 0);
        QVERIFY(BackupService::apply(document, plan, *store->mainContext()));
        // Reopening reads the links back from disk.
        store.reset();
        store = openStore(storePath("target"));
        const QStringList found = jumpLinks(*store->mainContext());
        QCOMPARE(found.join(' '), imported);
    }

    // A server added in the import's first step may go through one added in a later step, and back.
    void jumpHostsAcrossImportSteps()
    {
        BackupDocument document;
        // Two more servers than one step holds, so the first and last servers are written in
        // different steps.
        const qsizetype count = BackupImportRun::rowsPerStep + 2;
        for (qsizetype i = 0; i < count; ++i) {
            ServerDTO dto = serverDTO("00000000-0000-0000-0000-000000000000", QStringLiteral("s%1").arg(i));
            dto.id = QUuid::createUuid();
            document.servers << dto;
        }
        // s0 points forward to the last server and the last points back to s1, so each direction
        // crosses a step boundary.
        document.servers.first().jumpServerID = document.servers.last().id;
        document.servers.last().jumpServerID = document.servers[1].id;
        auto store = openStore(storePath("target"));
        // Planned against an empty server list, so every server is new and every jump host
        // resolves.
        const auto plan = BackupService::makePlan(document, {});
        QCOMPARE(plan.directServers, 0);
        QVERIFY(BackupService::apply(document, plan, *store->mainContext()));
        store.reset();
        store = openStore(storePath("target"));
        const QStringList found = jumpLinks(*store->mainContext());
        const QString last = QStringLiteral("s%1").arg(count - 1);
        // Sorted, the two links read "s0>sN" and "sN>s1".
        QCOMPARE(found, (QStringList{"s0>" + last, last + ">s1"}));
    }

    // The relation goes out as the jump host's identifier, only where there is one, and comes back.
    void jumpHostRoundTrip()
    {
        auto source = openStore(storePath("source"));
        Server *jump = addServer(*source->mainContext(), QStringLiteral("bastion"));
        addServer(*source->mainContext(), QStringLiteral("app"))->setJumpServer(jump);
        QVERIFY(source->mainContext()->save());
        auto document = BackupService::makeDocument(*source->mainContext());
        QVERIFY(document);
        const QByteArray json = BackupService::encode(*document);
        // Only app has a jump host; bastion's key is left out rather than written empty, so the
        // key occurs once.
        QCOMPARE(json.count("\"jumpServerID\""), 1);
        // The identifier is written in upper case without braces, right after a colon and one
        // space.
        QVERIFY(json.contains("\"jumpServerID\": \"" +
                              jump->id().toString(QUuid::WithoutBraces).toUpper().toLatin1() + '"'));
        auto decoded = BackupService::decode(json);
        QVERIFY(decoded);
        auto target = openStore(storePath("target"));
        const auto plan = BackupService::makePlan(*decoded, {});
        QVERIFY(BackupService::apply(*decoded, plan, *target->mainContext()));
        QStringList found;
        for (const Server *server : all<Server>(*target->mainContext())) {
            if (server->jumpServer())
                found << server->name() + ">" + server->jumpServer()->name();
        }
        // The relation survives the file and rebuilds between the new identifiers in the target.
        QCOMPARE(found, QStringList{"app>bastion"});
    }

    void importingTheSameFileTwiceAddsNothing()
    {
        auto source = openStore(storePath("source"));
        fillStore(*source->mainContext());
        const BackupDocument document = exported(*source->mainContext());
        auto target = openStore(storePath("target"));
        (void)imported(document, *target->mainContext());
        const QString once = storeDump(storePath("target"));

        // Both servers are skipped by name, their sessions go with them, and the dump is unchanged
        // byte for byte.
        QCOMPARE(imported(document, *target->mainContext()), (BackupService::ImportSummary{0, 2, 0}));
        QCOMPARE(storeDump(storePath("target")), once);
        // Groups and tags are reused by name, so their counts stay at two.
        QCOMPARE(all<ServerGroup>(*target->mainContext()).size(), 2);
        QCOMPARE(all<Tag>(*target->mainContext()).size(), 2);
    }

    void groupsAndTagsAreReusedByName()
    {
        auto store = openStore(storePath("store"));
        ModelContext &context = *store->mainContext();
        auto *existingGroup =
            new ServerGroup(QUuid::createUuid(), QStringLiteral("生产"), 5, QStringLiteral("#111111"));
        auto *existingTag = new Tag(QUuid::createUuid(), QStringLiteral("db"));
        context.insert(existingGroup);
        context.insert(existingTag);
        addServer(context, QStringLiteral("web"));
        QVERIFY(context.save());

        BackupDocument document;
        // The file's 生产 matches the stored group by name and is reused; the two 新分组 entries share
        // a name but are both created.
        document.groups << GroupDTO{uuid("00000000-0000-0000-0000-000000000011"), QStringLiteral("生产"), 0,
                                    QStringLiteral("#FF0000")}
                        << GroupDTO{uuid("00000000-0000-0000-0000-000000000012"), QStringLiteral("新分组"), 3,
                                    std::nullopt}
                        << GroupDTO{uuid("00000000-0000-0000-0000-000000000013"), QStringLiteral("新分组"), 4,
                                    std::nullopt};
        // Tag db matches the stored one and is reused; 新标签 is created.
        document.tags << TagDTO{uuid("00000000-0000-0000-0000-000000000021"), QStringLiteral("db")}
                      << TagDTO{uuid("00000000-0000-0000-0000-000000000022"), QStringLiteral("新标签")};
        // "web" is skipped by name; the created server is named "db", which only matches a tag
        // name and is unrelated.
        ServerDTO skipped = serverDTO("00000000-0000-0000-0000-000000000031", QStringLiteral("web"));
        ServerDTO created = serverDTO("00000000-0000-0000-0000-000000000032", QStringLiteral("db"));
        created.groupID = document.groups[0].id;
        // Tags are given new first and existing second, and that order must survive on the server.
        created.tagIDs = {document.tags[1].id, document.tags[0].id};
        document.servers << skipped << created;

        // One added, one skipped and no sessions.
        QCOMPARE(imported(document, context), (BackupService::ImportSummary{1, 1, 0}));
        const auto groups = all<ServerGroup>(context);
        QCOMPARE(groups.size(), 3); // the two new groups of the same name are both created
        // Reusing a group leaves its sort index and colour unchanged; the file's values are not
        // applied.
        QCOMPARE(existingGroup->sortIndex(), 5);
        QCOMPARE(existingGroup->colorHex(), QStringLiteral("#111111"));
        // After the stored group, fetch order lists the two created groups.
        QCOMPARE(groups[1]->name(), QStringLiteral("新分组"));
        QCOMPARE(groups[2]->name(), QStringLiteral("新分组"));
        const auto tags = all<Tag>(context);
        QCOMPARE(tags.size(), 2);
        // The created server comes after the stored "web" in fetch order.
        Server *db = all<Server>(context).last();
        QCOMPARE(db->name(), QStringLiteral("db"));
        QCOMPARE(db->group(), existingGroup);
        // tags[1] is the created tag and existingTag the reused one, in the order the file gave.
        QCOMPARE(db->tags(), (QList<Tag *>{tags[1], existingTag}));
    }

    void everyServerSkippedStillCreatesGroupsAndTags()
    {
        auto store = openStore(storePath("store"));
        ModelContext &context = *store->mainContext();
        addServer(context, QStringLiteral("web"));
        QVERIFY(context.save());
        BackupDocument document;
        document.groups << GroupDTO{uuid("00000000-0000-0000-0000-000000000011"), QStringLiteral("分组"), 1,
                                    std::nullopt};
        document.tags << TagDTO{uuid("00000000-0000-0000-0000-000000000021"), QStringLiteral("标签")};
        document.servers << serverDTO("00000000-0000-0000-0000-000000000031", QStringLiteral("web"));
        document.sessions << sessionDTO("00000000-0000-0000-0000-000000000041",
                                        "00000000-0000-0000-0000-000000000031");

        // The only server is skipped, so its session is not counted.
        const auto plan = BackupService::makePlan(document, all<Server>(context));
        QCOMPARE(plan.sessionCount, 0);
        QCOMPARE(BackupService::summaryMessage(*BackupService::apply(document, plan, context)),
                 QStringLiteral("已导入 0 台，跳过 1 台"));
        // queryText reads the file directly, showing the group and tag were saved even though no
        // server was added.
        QCOMPARE(queryText(storePath("store"), "SELECT name FROM serverGroups"), QStringLiteral("分组"));
        QCOMPARE(queryText(storePath("store"), "SELECT name FROM tags"), QStringLiteral("标签"));
        QCOMPARE(queryInteger(storePath("store"), "SELECT count(*) FROM sessionRecords"), 0);
    }

    void takenIdentifiersAreReplacedAndReferencesFollow()
    {
        auto store = openStore(storePath("store"));
        ModelContext &context = *store->mainContext();
        // The stored group has …11, the stored server …31 and its session …32, all of which the
        // file uses as well.
        auto *group = new ServerGroup(uuid("00000000-0000-0000-0000-000000000011"), QStringLiteral("旧分组"),
                                      0, std::nullopt);
        context.insert(group);
        Server *renamed = addServer(context, QStringLiteral("改名后"));
        renamed->setId(uuid("00000000-0000-0000-0000-000000000031"));
        SessionRecord *session = addSession(context, renamed, "2025-01-01T00:00:00Z");
        session->setId(uuid("00000000-0000-0000-0000-000000000032"));
        QVERIFY(context.save());

        BackupDocument document;
        // The file's group reuses the stored group's identifier under another name, so it is
        // created with a new identifier.
        document.groups << GroupDTO{group->id(), QStringLiteral("新分组"), 1, std::nullopt};
        ServerDTO first = serverDTO("00000000-0000-0000-0000-000000000031", QStringLiteral("改名前"));
        first.groupID = group->id();
        // A second server carries the identifier of the first one's session record.
        ServerDTO second = serverDTO("00000000-0000-0000-0000-000000000032", QStringLiteral("另一台"));
        document.servers << first << second;
        // The first session reuses the stored session's identifier, the third reuses identifier
        // …31 of a server, and the fourth repeats …41 from the second.
        document.sessions
            << sessionDTO("00000000-0000-0000-0000-000000000032", "00000000-0000-0000-0000-000000000031")
            << sessionDTO("00000000-0000-0000-0000-000000000041", "00000000-0000-0000-0000-000000000031")
            << sessionDTO("00000000-0000-0000-0000-000000000031", "00000000-0000-0000-0000-000000000032")
            // The file repeats one of its own.
            << sessionDTO("00000000-0000-0000-0000-000000000041", "00000000-0000-0000-0000-000000000032");

        // Both servers and all four sessions are imported, each given a new identifier wherever
        // its own was taken.
        QCOMPARE(imported(document, context), (BackupService::ImportSummary{2, 0, 4}));
        const auto servers = all<Server>(context);
        QCOMPARE(servers.size(), 3);
        Server *restored = servers[1];
        Server *other = servers[2];
        QCOMPARE(restored->name(), QStringLiteral("改名前"));
        // Server …31 is taken by the stored server, so the restored one gets a new identifier.
        QVERIFY(restored->id() != first.id && restored->id() != session->id());
        QVERIFY(other->id() != second.id && other->id() != restored->id());
        QVERIFY(restored->group() && restored->group() != group);
        QCOMPARE(restored->group()->name(), QStringLiteral("新分组"));
        QVERIFY(restored->group()->id() != group->id());
        QCOMPARE(restored->sessions().size(), 2);
        QCOMPARE(other->sessions().size(), 2);
        // The stored server keeps only its own session; nothing attaches to it through the reused
        // identifiers.
        QCOMPARE(renamed->sessions(), QList<SessionRecord *>{session});

        QSet<QUuid> ids;
        const auto sessions = all<SessionRecord>(context);
        for (const Server *server : servers)
            ids.insert(server->id());
        for (const SessionRecord *record : sessions)
            ids.insert(record->id());
        // No identifier is shared between any two servers or sessions.
        QCOMPARE(ids.size(), servers.size() + sessions.size());
        // The first …41 in the file keeps its identifier; only the repeat is replaced.
        QCOMPARE(restored->sessions().last()->id(), uuid("00000000-0000-0000-0000-000000000041"));
    }

    void applyChecksNamesAgainAgainstTheCurrentStore()
    {
        auto store = openStore(storePath("store"));
        ModelContext &context = *store->mainContext();
        BackupDocument document;
        document.servers << serverDTO("00000000-0000-0000-0000-000000000031", QStringLiteral("web"))
                         << serverDTO("00000000-0000-0000-0000-000000000032", QStringLiteral("db"));
        document.sessions << sessionDTO("00000000-0000-0000-0000-000000000041",
                                        "00000000-0000-0000-0000-000000000031");
        // Planned against an empty list, so both servers are new.
        const auto plan = BackupService::makePlan(document, {});
        QCOMPARE(plan.newServers.size(), 2);
        addServer(context, QStringLiteral("web")); // arrives between planning and confirming

        const auto summary = BackupService::apply(document, plan, context);
        QVERIFY(summary);
        // The "web" that now exists is dropped without counting as skipped, and its session is
        // dropped with it.
        QCOMPARE(*summary, (BackupService::ImportSummary{1, 0, 0}));
        QCOMPARE(all<Server>(context).size(), 2);
    }

    // Another process (a second import of the same file) saved the backup's servers after this
    // import planned: apply sees them under the store's write lock and adds nothing twice, not even
    // an identifier.
    void applySeesWhatAnotherProcessSavedMeanwhile()
    {
        // Two stores on one file stand for two processes.
        const QString path = storePath("store");
        auto mine = openStore(path);
        auto other = openStore(path);
        BackupDocument document;
        document.groups << GroupDTO{uuid("00000000-0000-0000-0000-000000000011"), QStringLiteral("生产"), 0,
                                    std::nullopt};
        document.tags << TagDTO{uuid("00000000-0000-0000-0000-000000000021"), QStringLiteral("db")};
        ServerDTO web = serverDTO("00000000-0000-0000-0000-000000000031", QStringLiteral("web"));
        web.groupID = document.groups[0].id;
        web.tagIDs = {document.tags[0].id};
        document.servers << web << serverDTO("00000000-0000-0000-0000-000000000032", QStringLiteral("db"));
        document.sessions << sessionDTO("00000000-0000-0000-0000-000000000041",
                                        "00000000-0000-0000-0000-000000000031");
        // This plan is made before the other store imports, so it still expects to add both
        // servers.
        const auto plan = BackupService::makePlan(document, all<Server>(*mine->mainContext()));
        QCOMPARE(plan.newServers.size(), 2);

        // The other store completes the same import first.
        QCOMPARE(imported(document, *other->mainContext()), (BackupService::ImportSummary{2, 0, 1}));
        const auto summary = BackupService::apply(document, plan, *mine->mainContext());
        QVERIFY2(summary, summary ? "" : qPrintable(summary.error().description()));
        // Apply finds everything already present and adds nothing, not even a group or tag.
        QCOMPARE(*summary, (BackupService::ImportSummary{0, 0, 0}));
        QCOMPARE(queryInteger(path, "SELECT count(*) FROM servers"), 2);
        // Counting distinct identifiers shows that no row was written twice under a copied
        // identifier.
        QCOMPARE(queryInteger(path, "SELECT count(DISTINCT id) FROM servers"), 2);
        QCOMPARE(queryInteger(path, "SELECT count(*) FROM sessionRecords"), 1);
        QCOMPARE(queryInteger(path, "SELECT count(*) FROM serverGroups"), 1);
        QCOMPARE(queryInteger(path, "SELECT count(*) FROM tags"), 1);
        // The first store's context now fetches the rows the other one saved.
        QCOMPARE(all<Server>(*mine->mainContext()).size(), 2); // and the window shows them
    }

    void failedSaveLeavesNothingOfTheImport()
    {
        const QString path = storePath("store");
        auto store = openStore(path);
        ModelContext &context = *store->mainContext();
        fillStore(context);
        const BackupDocument document = exported(context);
        // Renamed so the plan does not skip them by name, which makes both file servers new.
        for (Server *server : all<Server>(context))
            server->setName(server->name() + QStringLiteral("（本地）"));
        QVERIFY(context.save());
        const QString before = storeDump(path);
        const qsizetype groupsBefore = all<ServerGroup>(context).size();

        // Every insert into sessionRecords now aborts, so apply fails in its save after servers,
        // groups and tags were queued.
        QVERIFY(executeSql(path, "CREATE TRIGGER refuse BEFORE INSERT ON sessionRecords "
                                 "BEGIN SELECT RAISE(ABORT, 'refused by test'); END;"));
        const auto plan = BackupService::makePlan(document, all<Server>(context));
        QCOMPARE(plan.newServers.size(), 2);
        const auto failed = BackupService::apply(document, plan, context);
        QVERIFY(!failed);
        // The failure reaches the caller as writeFailed.
        QCOMPARE(failed.error().kind(), StoreError::Kind::writeFailed);
        // Nothing stays pending, and the counts are those before the import, including the
        // serverless session.
        QVERIFY(!context.hasChanges());
        QCOMPARE(all<Server>(context).size(), 2);
        QCOMPARE(all<ServerGroup>(context).size(), groupsBefore);
        QCOMPARE(all<SessionRecord>(context).size(), 4);
        // The trigger is dropped before the dump so its definition does not change the comparison.
        QVERIFY(executeSql(path, "DROP TRIGGER refuse;"));
        QCOMPARE(storeDump(path), before);
        // A save after the failure has nothing left to write and leaves the file as it was.
        QVERIFY(context.save());
        QCOMPARE(storeDump(path), before);
    }

    void badFilesLeaveTheStoreAsItWas_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("message");
        // Every file that cannot be parsed or typed gets this same message.
        const QString unreadable = QStringLiteral("无法读取备份文件，请确认它是 Tidewick 导出的 JSON 文件。");
        BackupDocument document;
        document.exportedAt = utc("2025-01-01T00:00:00Z");
        document.servers << serverDTO("00000000-0000-0000-0000-000000000031", QStringLiteral("新服务器"));
        // The rows below edit this encoding with exact text replacements, so they rely on the
        // layout encode writes, such as one space after each colon.
        const QByteArray valid = BackupService::encode(document);
        QTest::addRow("not JSON") << QByteArray("\x89PNG\r\n") << unreadable;
        // Dropping the last three bytes cuts off the closing brackets.
        QTest::addRow("truncated") << valid.chopped(3) << unreadable;
        QTest::addRow("wrong type") << QByteArray(valid).replace("\"port\": 22", "\"port\": \"22\"")
                                    << unreadable;
        // serverDTO leaves domain empty, so encode writes it as an empty string, and this removes
        // the key.
        QTest::addRow("missing key") << QByteArray(valid).replace("\"domain\": \"\",", "") << unreadable;
        QTest::addRow("bad date") << QByteArray(valid).replace("2025-01-01T00:00:00Z", "yesterday")
                                  << unreadable;
        QTest::addRow("bad identifier")
            << QByteArray(valid).replace("00000000-0000-0000-0000-000000000031", "31") << unreadable;
        // A port written with 401 digits.
        QTest::addRow("huge number") << QByteArray(valid).replace("\"port\": 22",
                                                                  "\"port\": 1" + QByteArray(400, '0'))
                                     << unreadable;
        // 5000 opening brackets before the document.
        QTest::addRow("deep nesting") << QByteArray(5000, '[') + valid << unreadable;
        // QByteArray::replace changes every "id": key, so a groupID naming an absent group is
        // added to each object that has an id.
        QTest::addRow("dangling group")
            << QByteArray(valid).replace("\"id\":",
                                         "\"groupID\": \"00000000-0000-0000-0000-000000000099\", \"id\":")
            << QStringLiteral("备份文件校验未通过：「新服务器」引用了备份中不存在的分组");
        // The largest qint64 as version, quoted in the message so the user sees what the file
        // claims.
        QTest::addRow("newer version")
            << QByteArray(valid).replace("\"version\": 1", "\"version\": 9223372036854775807")
            << QStringLiteral(
                   "备份文件版本 v9223372036854775807 高于当前应用支持的 v1，请先升级 Tidewick 再导入。");

        // 200 MB: a backup with a very long session history whose end was cut off.
        const QByteArray session =
            "{\"id\": \"00000000-0000-0000-0000-000000000041\", \"startedAt\": \"2025-01-02T00:00:00Z\", "
            "\"endReason\": \"exited\", \"serverID\": \"00000000-0000-0000-0000-000000000031\"},\n";
        // The document is cut at the sessions array and filled past 200 MB with session objects,
        // with no closing bracket.
        const qsizetype sessionsAt = valid.indexOf("\"sessions\": [");
        QVERIFY(sessionsAt > 0);
        QByteArray huge = valid.left(sessionsAt) + "\"sessions\": [";
        // Reserving once avoids repeated reallocation while the buffer grows to 200 MB.
        huge.reserve(200 * 1024 * 1024 + session.size());
        while (huge.size() < 200 * 1024 * 1024)
            huge += session;
        QTest::addRow("200 MB cut off") << huge << unreadable;
    }
    void badFilesLeaveTheStoreAsItWas()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, message);
        const QString path = storePath("store");
        auto store = openStore(path);
        fillStore(*store->mainContext());
        const QString before = storeDump(path);

        // Every row must fail with its message, leave no pending change and leave the file as
        // dumped before.
        const auto result = importFile(file, *store->mainContext());
        QVERIFY(!result);
        QCOMPARE(result.error(), message);
        QVERIFY(!store->mainContext()->hasChanges());
        QCOMPARE(storeDump(path), before);
    }
};

// The tests need no GUI, so a non-GUI application object is enough.
QTEST_GUILESS_MAIN(TestBackupService)
#include "tst_backupservice.moc"
