#include "StoreFixture.h"
#include "TestEnvironment.h"
#include "persistence/LiveQuery.h"

// One store file written by two processes at once: the window and the command line. Each side is a
// container of its own on the same file, as a second process would open it.
class TestSharedStore : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestEnvironment> m_environment;
    std::unique_ptr<ModelContainer> m_window;
    std::unique_ptr<ModelContainer> m_commandLine;

    static Server *server(const QString &name)
    {
        auto *server = new Server;
        server->setName(name);
        server->setHost(QStringLiteral("10.0.0.5"));
        server->setUsername(QStringLiteral("root"));
        return server;
    }

    static QStringList names(ModelContext &context)
    {
        QStringList names;
        const auto servers = context.fetch<Server>();
        for (const Server *server : servers.value())
            names << server->name();
        return names;
    }

    QString path() const { return m_environment->path("Tidewick.sqlite"); }

private slots:
    void init()
    {
        m_environment = std::make_unique<TestEnvironment>();
        m_window = openStore(path());
        m_commandLine = openStore(path());
        QVERIFY(m_window && m_commandLine);
    }

    void cleanup()
    {
        m_window.reset();
        m_commandLine.reset();
    }

    // Both opened the file when it was empty: each would have numbered its first row 1.
    void newRowsTakeTheirKeysFromTheStore()
    {
        ModelContext &window = *m_window->mainContext();
        ModelContext &commandLine = *m_commandLine->mainContext();
        commandLine.insert(server(QStringLiteral("导入-1")));
        QVERIFY(commandLine.save());

        Server *own = server(QStringLiteral("窗口-1"));
        window.insert(own);
        auto *session = new SessionRecord;
        session->setServer(own);
        window.insert(session);
        auto saved = window.save();
        QVERIFY2(saved, saved ? "" : qPrintable(saved.error().description()));
        QCOMPARE(queryInteger(path(), "SELECT count(*) FROM servers"), 2);
        QCOMPARE(queryInteger(path(),
                              "SELECT count(*) FROM sessionRecords s JOIN servers v ON s.serverPk = v.pk "
                              "WHERE v.name = '窗口-1'"),
                 1);

        // Later edits of the window's own records keep reaching the file.
        own->setNotes(QStringLiteral("改过"));
        QVERIFY(window.save());
        QCOMPARE(queryText(path(), "SELECT notes FROM servers WHERE name = '窗口-1'"),
                 QStringLiteral("改过"));
    }

    void failedSaveLeavesNewRecordsReadyForTheNext()
    {
        ModelContext &window = *m_window->mainContext();
        QVERIFY(executeSql(path(), "CREATE TRIGGER refuse BEFORE INSERT ON sessionRecords "
                                   "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
        Server *own = server(QStringLiteral("窗口-1"));
        window.insert(own);
        auto *session = new SessionRecord;
        session->setServer(own);
        window.insert(session);
        QVERIFY(!window.save());
        m_commandLine->mainContext()->insert(server(QStringLiteral("导入-1")));
        QVERIFY(m_commandLine->mainContext()->save());
        QVERIFY(executeSql(path(), "DROP TRIGGER refuse;"));
        QVERIFY(window.save());
        QCOMPARE(queryInteger(path(), "SELECT count(*) FROM servers"), 2);
        QCOMPARE(queryInteger(path(), "SELECT count(*) FROM sessionRecords"), 1);
    }

    // The window learns of the other process's writes, and keeps its own unsaved edits.
    void refreshBringsInOtherWritesAndKeepsOwnEdits()
    {
        ModelContext &window = *m_window->mainContext();
        ModelContext &commandLine = *m_commandLine->mainContext();
        Server *edited = server(QStringLiteral("编辑中"));
        Server *gone = server(QStringLiteral("将被删除"));
        Server *changed = server(QStringLiteral("将被改名"));
        window.insert(edited);
        window.insert(gone);
        window.insert(changed);
        QVERIFY(window.save());
        QCOMPARE(window.refreshFromStore().value(), false); // its own writes are no news

        LiveQuery query(&window, RecordType::server, {{}, SortKey{"name", true}, {}});
        QCOMPARE(query.count(), 3);
        edited->setNotes(QStringLiteral("窗口里还没保存"));

        QCOMPARE(commandLine.refreshFromStore().value(), true); // opened before the window wrote
        auto other = commandLine.fetch<Server>();
        QVERIFY(other);
        for (Server *record : *other) {
            if (record->name() == u"将被删除")
                commandLine.remove(record);
            else if (record->name() == u"将被改名")
                record->setName(QStringLiteral("已改名"));
            else
                record->setNotes(QStringLiteral("另一个进程写的"));
        }
        auto *group = new ServerGroup(QUuid::createUuid(), QStringLiteral("新分组"), 0, std::nullopt);
        Server *added = server(QStringLiteral("新导入"));
        added->setGroup(group);
        commandLine.insert(added);
        QVERIFY(commandLine.save());

        QSignalSpy inserted(&window, &ModelContext::recordInserted);
        QCOMPARE(window.refreshFromStore().value(), true);
        QCOMPARE(names(window), (QStringList{"编辑中", "已改名", "新导入"}));
        QCOMPARE(query.count(), 3);
        QCOMPARE(query.get(0)->property("name").toString(), QStringLiteral("已改名"));
        QCOMPARE(changed->name(), QStringLiteral("已改名")); // the same object, updated in place
        QCOMPARE(edited->notes(), QStringLiteral("窗口里还没保存"));
        QVERIFY(window.hasChanges());
        QCOMPARE(inserted.count(), 2); // the group and the server
        Server *arrived = nullptr;
        const auto servers = window.fetch<Server>();
        for (Server *record : servers.value())
            arrived = record->name() == u"新导入" ? record : arrived;
        QVERIFY(arrived && arrived->group());
        QCOMPARE(arrived->group()->name(), QStringLiteral("新分组"));

        // Its own edit is saved over the row afterwards, and the window keeps saving.
        QVERIFY(window.save());
        QCOMPARE(queryText(path(), "SELECT notes FROM servers WHERE name = '编辑中'"),
                 QStringLiteral("窗口里还没保存"));
    }

    // The window reads a server's note from the file only when it is asked for. Whether it had
    // shown the note or not, after the other process saves a new one the window gives the saved
    // one; an unsaved edit of the window's own note stays, and a save of another field does not
    // write a note the window never read over the other's.
    void lazilyLoadedNoteIsTheSavedOne_data()
    {
        QTest::addColumn<bool>("shownFirst");
        QTest::addColumn<QString>("ownNote"); // the window's unsaved edit of the note, if not null
        QTest::addColumn<QString>("ownName"); // the window's unsaved edit of the name, if not null
        QTest::addColumn<QString>("shown");   // the note the window gives after the other's save
        QTest::addColumn<int>("signalled");   // notesChanged meanwhile
        QTest::addColumn<QString>("stored");  // the note in the file after the window saves

        const QString other = QStringLiteral("另一个进程写的");
        const QString own = QStringLiteral("窗口里还没保存");
        QTest::newRow("not shown before") << false << QString() << QString() << other << 0 << other;
        QTest::newRow("shown before") << true << QString() << QString() << other << 1 << other;
        QTest::newRow("own note edit kept") << true << own << QString() << own << 0 << own;
        QTest::newRow("own note edit of an unread note kept") << false << own << QString() << own << 0 << own;
        QTest::newRow("other field saved, note not read")
            << false << QString() << QStringLiteral("改了名") << other << 0 << other;
    }

    void lazilyLoadedNoteIsTheSavedOne()
    {
        QFETCH(bool, shownFirst);
        QFETCH(QString, ownNote);
        QFETCH(QString, ownName);
        QFETCH(QString, shown);
        QFETCH(int, signalled);
        QFETCH(QString, stored);

        ModelContext &commandLine = *m_commandLine->mainContext();
        Server *written = server(QStringLiteral("数据库"));
        written->setNotes(QStringLiteral("# 起初的说明"));
        commandLine.insert(written);
        QVERIFY(commandLine.save());

        // The window starts after that, as at a launch.
        m_window = openStore(path());
        QVERIFY(m_window);
        ModelContext &window = *m_window->mainContext();
        auto servers = window.fetch<Server>();
        QVERIFY(servers && servers->size() == 1);
        Server *ours = servers->first();
        if (shownFirst)
            QCOMPARE(ours->notes(), QStringLiteral("# 起初的说明"));
        if (!ownNote.isNull())
            ours->setNotes(ownNote);
        if (!ownName.isNull())
            ours->setName(ownName);
        QSignalSpy notesChanged(ours, &Server::notesChanged);

        written->setNotes(QStringLiteral("另一个进程写的"));
        QVERIFY(commandLine.save());
        QVERIFY(window.refreshFromStore());
        QCOMPARE(ours->notes(), shown);
        QCOMPARE(notesChanged.count(), signalled);

        QVERIFY(window.save());
        QCOMPARE(queryText(path(), "SELECT notes FROM servers"), stored);
        if (!ownName.isNull())
            QCOMPARE(queryText(path(), "SELECT name FROM servers"), ownName);
    }

    void watchedStoreRefreshesFromTheEventLoop()
    {
        ModelContext &window = *m_window->mainContext();
        window.watchStore(10);
        QSignalSpy inserted(&window, &ModelContext::recordInserted);
        m_commandLine->mainContext()->insert(server(QStringLiteral("新导入")));
        QVERIFY(m_commandLine->mainContext()->save());
        QVERIFY(inserted.wait(5000));
        QCOMPARE(names(window), QStringList{QStringLiteral("新导入")});
    }
};

QTEST_GUILESS_MAIN(TestSharedStore)
#include "tst_sharedstore.moc"
