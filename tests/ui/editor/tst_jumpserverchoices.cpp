/*
 * Tests JumpServerChoices in two ways. eligible is fed chains of unsaved Server objects built from
 * letter strings, and names turns its result back into a string, so each row compares one short
 * word. The model itself is then driven against a real store to read its rows, roles and
 * searchable switch. QAbstractItemModelTester watches the model throughout, checking the signals
 * and indexes it emits as the context, edited server and query change.
 */
#include "ui/editor/JumpServerChoices.h"

#include "StoreFixture.h"
#include "TestEnvironment.h"

#include <QAbstractItemModelTester>

// The "跳板机" choices: which servers the edited one may go through, the search by name, and the
// rows the picker reads.
class TestJumpServerChoices : public QObject {
    Q_OBJECT

    // Servers named by the letters of `names`, each going through the one `jumps` names at its
    // position ('-' for none).
    static QList<Server *> chain(const QString &names, const QString &jumps)
    {
        QList<Server *> servers;
        for (const QChar name : names) {
            auto *server = new Server;
            server->setName(name);
            servers.append(server);
        }
        // jumps is read by position: jumps[i] names the jump host of names[i]. Links are set only
        // after every server exists, so a letter may point forward as well as back. For example,
        // names "abc" with jumps "-ab" puts b through a and c through b; '-' matches no name and
        // leaves no jump.
        for (qsizetype i = 0; i < jumps.size(); ++i) {
            const qsizetype jump = names.indexOf(jumps[i]);
            if (jump >= 0)
                servers[i]->setJumpServer(servers[jump]);
        }
        return servers;
    }

    static QString names(const QList<Server *> &servers)
    {
        QString result;
        for (const Server *server : servers)
            result += server->name();
        return result;
    }

private slots:
    void eligible_data()
    {
        QTest::addColumn<QString>("names");
        QTest::addColumn<QString>("jumps");
        QTest::addColumn<int>("edited"); // position in names, -1: a new server
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("expected");
        QTest::addRow("a new server may go through any") << "abc"
                                                         << "-ab" << -1 << ""
                                                         << "abc";
        QTest::addRow("not itself") << "abc"
                                    << "---" << 0 << ""
                                    << "bc";
        // b goes through a, c through b and d through c. Editing b excludes c and d, whose chains
        // reach b, and b itself, which leaves a.
        QTest::addRow("none whose chain passes through it") << "abcd"
                                                            << "-abc" << 1 << ""
                                                            << "a";
        QTest::addRow("its own jump host stays a choice") << "ab"
                                                          << "-a" << 1 << ""
                                                          << "a";
        // f's chain is five hops already: through f this one would be six away.
        QTest::addRow("no chain longer than five hops") << "abcdefg"
                                                        << "-abcde-" << 6 << ""
                                                        << "abcde";
        // a goes through b and b through a, a loop, so editing c offers neither, and there is
        // nothing else.
        QTest::addRow("a chain that loops is never offered") << "abc"
                                                             << "ba-" << 2 << ""
                                                             << "";
        // The query is trimmed and matched without case: " A " finds a and A but not b.
        QTest::addRow("search ignores case") << "aAb"
                                             << "---" << -1 << " A "
                                             << "aA";
        // Editing a: b matches the query but goes through a, so it is excluded and the result is
        // empty.
        QTest::addRow("search keeps the rules") << "abc"
                                                << "-a-" << 0 << "b"
                                                << "";
    }
    void eligible()
    {
        QFETCH(QString, names);
        QFETCH(QString, jumps);
        QFETCH(int, edited);
        QFETCH(QString, query);
        QFETCH(QString, expected);
        const QList<Server *> servers = chain(names, jumps);
        const Server *server = edited >= 0 ? servers[edited] : nullptr;
        QCOMPARE(this->names(JumpServerChoices::eligible(servers, server, query)), expected);
        // These servers live outside any context, so the test deletes them itself.
        qDeleteAll(servers);
    }

    void rowsFollowTheSearch()
    {
        TestEnvironment environment;
        auto container = openStore(environment.path("store.sqlite"));
        QVERIFY(container);
        ModelContext *context = container->mainContext();
        QList<Server *> servers;
        // Exactly searchableFrom servers are made. Editing one of them leaves one choice too few
        // to search, while a new server sees them all.
        for (int i = 0; i < int(JumpServerChoices::searchableFrom); ++i) {
            auto *server = new Server;
            server->setName(QStringLiteral("web-%1").arg(i));
            server->setHost(QStringLiteral("192.0.2.%1").arg(i + 1));
            server->setUsername("ops");
            server->setPort(i == 0 ? 2222 : 22);
            server->setCreatedAt(QDateTime(QDate(2026, 1, 1), QTime(8, 0), Qt::UTC).addSecs(i));
            context->insert(server);
            servers.append(server);
        }
        QVERIFY(context->save());

        JumpServerChoices choices;
        QAbstractItemModelTester tester(&choices);
        choices.setContext(context);
        choices.setServer(servers.last());
        // Every other server is a choice, so there are one too few to search.
        QCOMPARE(choices.count(), int(servers.size()));
        QVERIFY(!choices.searchable());
        QCOMPARE(choices.data(choices.index(0), JumpServerChoices::NameRole).toString(), "不使用");
        QCOMPARE(choices.data(choices.index(1), JumpServerChoices::DetailRole).toString(),
                 "ops@192.0.2.1:2222");
        // The none row has an empty id, and rowOf maps the empty id back to row 0.
        QCOMPARE(choices.serverIDAt(0), QString());
        QCOMPARE(choices.rowOf(QString()), 0);

        choices.setServer(nullptr);
        QVERIFY(choices.searchable());
        // "WEB-3" matches web-3 regardless of case, leaving two rows: the none row and web-3.
        choices.setQuery("WEB-3");
        QCOMPARE(choices.count(), 2);
        const QString id = servers[3]->id().toString(QUuid::WithoutBraces);
        QCOMPARE(choices.serverIDAt(1), id);
        QCOMPARE(choices.rowOf(id), 1);
        // rowOf gives −1 for a server the query filtered out, and serverIDAt past the last row
        // gives an empty id.
        QCOMPARE(choices.rowOf(servers[4]->id().toString(QUuid::WithoutBraces)), -1);
        QCOMPARE(choices.serverIDAt(2), QString());
        QVERIFY(choices.searchable()); // narrowed, still worth searching
    }
};

QTEST_GUILESS_MAIN(TestJumpServerChoices)
#include "tst_jumpserverchoices.moc"
