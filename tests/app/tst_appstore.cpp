/*
 * Tests AppStore, the application state that lists, filters and displays servers, counts tags,
 * shows toasts and bootstraps the data. Each test function gets a fresh container from
 * Persistence::makeContainer, and the store observes that container's main context. The tests
 * insert Server, Tag, ServerGroup and SessionRecord objects straight into that context and then
 * read the store's derived values: filteredServers, tagCounts and selectedServer. Those values
 * follow the context at once, while their change signals arrive later, coalesced. Toast timing
 * follows a TestClock. Bootstrap tests open a file store through openStore three times in a row,
 * so that what bootstrap saved can be read back.
 */
#include "StoreFixture.h"
#include "TestClock.h"
#include "TestEnvironment.h"
#include "app/AppStore.h"
#include "models/Server.h"
#include "models/ServerGroup.h"
#include "models/SessionRecord.h"
#include "models/Tag.h"
#include "persistence/ModelContainer.h"
#include "persistence/ModelContext.h"
#include "persistence/Persistence.h"

#include <QMetaProperty>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// A fixed UTC instant used for creation times, probe and connection times, and the clock that
// times toasts.
const QDateTime baseTime(QDate(2024, 3, 1), QTime(9, 0), Qt::UTC);

// Keeps the store's order, so comparisons check both membership and order.
QStringList namesOf(const QList<Server *> &servers)
{
    QStringList names;
    for (const Server *server : servers)
        names << server->name();
    return names;
}

// Formats each entry as "name=count" in the order the store gives, for example "prod=2".
QStringList describe(const QList<TagCount> &counts)
{
    QStringList lines;
    for (const TagCount &count : counts)
        lines << u"%1=%2"_s.arg(count.name).arg(count.count);
    return lines;
}

} // namespace

class TestAppStore : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startsWithNothingSelectedOrFiltered();
    void equalWritesNotifyNobody_data();
    void equalWritesNotifyNobody();

    void search_data();
    void search();
    void filters_data();
    void filters();
    void keepsCreationOrder();
    void searchFollowsRecordChanges();

    void tagCounts_data();
    void tagCounts();
    void tagCountsIgnoreFilters();

    void displayedServer_data();
    void displayedServer();
    void afterDeletingTheDisplayedServer_data();
    void afterDeletingTheDisplayedServer();
    void derivedValuesAreAnnouncedOncePerBurst();

    void selectClosesTheTerminal();
    void openTerminalSelectsTheServer();
    void toggleTag();
    void quickFilterDoesNotToggleOff();
    void clearFiltersResetsEveryFilter();
    void presentNewServerEditor();

    void toastClearsAfterItsDuration();
    void secondToastGetsItsOwnFullDuration();
    void failureToastsAreMarked();

    void bootstrapRepairsSessionsAndSeedsGroups();
    void bootstrapKeepsExistingGroups();
    void bootstrapRunsOncePerProcess();

    void fetchGroupMatchesExactly();
    void createGroup_data();
    void createGroup();

private:
    Server *addServer(const QString &name);
    Tag *tag(const QString &name);
    ServerGroup *addGroup(const QString &name, qint64 sortIndex);
    void addInventory();
    Server *server(const QString &name) const;
    QStringList visibleNames() const { return namesOf(m_store->filteredServers()); }
    GroupSelection groupSelection(const QString &name) const;

    // Created once in initTestCase and kept for every test function.
    std::unique_ptr<TestEnvironment> m_environment;
    std::unique_ptr<ModelContainer> m_container;
    ModelContext *m_context = nullptr;
    std::unique_ptr<AppStore> m_store;
    // Caches tags by exact name, so that tag("prod") called twice yields one Tag while "Postgres"
    // and "postgres" stay distinct. The cache is cleared in init because its objects belong to the
    // previous container.
    QHash<QString, Tag *> m_tags;
    // The next creation-minute offset. tagCounts also uses it to number the server names.
    int m_serverCount = 0;
};

void TestAppStore::initTestCase()
{
    m_environment = std::make_unique<TestEnvironment>();
}

void TestAppStore::init()
{
    // The container result is only dereferenced once it is known to hold a value, and the error
    // text is read only on failure.
    auto container = Persistence::makeContainer(true);
    QVERIFY2(container, qPrintable(container ? QString() : container.error().description()));
    m_container = std::move(*container);
    m_context = m_container->mainContext();
    m_store = std::make_unique<AppStore>();
    m_store->observe(m_context);
    m_tags.clear();
    m_serverCount = 0;
}

void TestAppStore::cleanup()
{
    // The store goes first so it stops observing the context before the container that provided
    // that context is destroyed.
    m_store.reset();
    m_context = nullptr;
    m_container.reset();
}

// Servers get creation times one minute apart, so the order of the list is fixed.
Server *TestAppStore::addServer(const QString &name)
{
    auto *server = new Server;
    server->setName(name);
    server->setHost(name + u".example.net"_s);
    // For example, the third server added gets baseTime plus 120 seconds, so the list order
    // follows the order of insertion.
    server->setCreatedAt(baseTime.addSecs(60 * m_serverCount++));
    m_context->insert(server);
    return server;
}

Tag *TestAppStore::tag(const QString &name)
{
    // Returns the cached Tag for this exact name, otherwise inserts a new one with a fresh id.
    if (Tag *existing = m_tags.value(name))
        return existing;
    auto *created = new Tag(QUuid::createUuid(), name);
    m_context->insert(created);
    m_tags.insert(name, created);
    return created;
}

ServerGroup *TestAppStore::addGroup(const QString &name, qint64 sortIndex)
{
    // The group has no color (std::nullopt).
    auto *group = new ServerGroup(QUuid::createUuid(), name, sortIndex, std::nullopt);
    m_context->insert(group);
    return group;
}

// Five servers that between them exercise every field and every filter.
void TestAppStore::addInventory()
{
    // Prod has sort index 0 and Dev has 1. web-01 and db-01 are in Prod, ci-runner is in Dev, and
    // cache and scratch are ungrouped. Only web-01 and db-01 have a latency, and only web-01 and
    // ci-runner have a last connection time.
    ServerGroup *prod = addGroup(u"Prod"_s, 0);
    ServerGroup *dev = addGroup(u"Dev"_s, 1);

    Server *web = addServer(u"web-01"_s);
    web->setHost(u"10.0.0.1"_s);
    web->setDomain(u"web.example.com"_s);
    web->setUsername(u"deploy"_s);
    web->setOwner(u"Alice"_s);
    web->setRegion(u"Shanghai"_s);
    web->setNotes(u"nightly backup"_s);
    web->setOsVersion(u"Ubuntu 22.04"_s);
    web->setPort(2222);
    web->setEnvironment(ServerEnvironment::production);
    web->setGroup(prod);
    web->setTags({tag(u"nginx"_s), tag(u"prod"_s)});
    web->setLastProbeAt(baseTime);
    web->setLastLatencyMs(120);
    web->setLastConnectedAt(baseTime);

    Server *db = addServer(u"db-01"_s);
    db->setHost(u"10.1.0.5"_s);
    db->setUsername(u"postgres"_s);
    db->setOwner(u"Bob"_s);
    db->setRegion(u"Beijing"_s);
    db->setGroup(prod);
    db->setTags({tag(u"Postgres"_s)});
    db->setLastProbeAt(baseTime);
    // At 450 ms this is the "slow probe" that the online filter still counts.
    db->setLastLatencyMs(450);

    Server *cache = addServer(u"cache"_s);
    cache->setHost(u"redis.internal"_s);
    cache->setEnvironment(ServerEnvironment::infrastructure);
    cache->setTags({tag(u"prod"_s)});
    cache->setLastProbeAt(baseTime); // probed, unreachable

    Server *runner = addServer(u"ci-runner"_s);
    runner->setHost(u"192.168.7.7"_s);
    runner->setGroup(dev);
    // Connected 400 days ago, yet it still passes the recent filter.
    runner->setLastConnectedAt(baseTime.addDays(-400));

    // scratch keeps only its name and host, so it matches no tag, quick filter or group.
    addServer(u"scratch"_s)->setHost(u"172.16.0.9"_s);
}

Server *TestAppStore::server(const QString &name) const
{
    // Exact match on name, unsorted, limited to one result. Returns nullptr when the fetch fails
    // or nothing matches.
    auto servers = m_context->fetch<Server>({Predicate::equals("name", name), {}, 1});
    return servers && !servers->isEmpty() ? servers->first() : nullptr;
}

GroupSelection TestAppStore::groupSelection(const QString &name) const
{
    // "all" and "ungrouped" are keywords, and any other text is looked up as a group name.
    if (name == u"all")
        return GroupSelection::all();
    if (name == u"ungrouped")
        return GroupSelection::ungrouped();
    ServerGroup *group = AppStore::fetchGroup(name, m_context);
    // A group that is not found becomes a fresh random id, which matches no group and so yields an
    // empty list.
    return GroupSelection::group(group ? group->id() : QUuid::createUuid());
}

void TestAppStore::startsWithNothingSelectedOrFiltered()
{
    // A new store has no selection, no filters, nothing presented, no toast, and has not
    // bootstrapped.
    QVERIFY(m_store->selectedServerID().isNull());
    QCOMPARE(m_store->groupSelection(), GroupSelection::all());
    QVERIFY(!m_store->tagFilter());
    QCOMPARE(m_store->quickFilter(), QuickFilter::all);
    QCOMPARE(m_store->searchText(), QString());
    QVERIFY(!m_store->preventsAutoSelection());
    QVERIFY(!m_store->isEditorPresented());
    QVERIFY(!m_store->editingServer());
    QVERIFY(!m_store->isSSHImportPresented());
    QVERIFY(!m_store->terminalServer());
    QVERIFY(!m_store->isPalettePresented());
    QVERIFY(!m_store->toast());
    QVERIFY(!m_store->didBootstrap());
}

void TestAppStore::equalWritesNotifyNobody_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("value"); // invalid: a server of the store

    // Each value differs from the default, so the first write must notify.
    QTest::addRow("selected server id") << "selectedServerID"_ba << QVariant(QUuid::createUuid());
    QTest::addRow("group selection") << "groupSelection"_ba
                                     << QVariant::fromValue(GroupSelection::ungrouped());
    QTest::addRow("search text") << "searchText"_ba << QVariant(u"web"_s);
    QTest::addRow("prevents auto selection") << "preventsAutoSelection"_ba << QVariant(true);
    QTest::addRow("editor presented") << "isEditorPresented"_ba << QVariant(true);
    QTest::addRow("editing server") << "editingServer"_ba << QVariant();
    QTest::addRow("import presented") << "isSSHImportPresented"_ba << QVariant(true);
    QTest::addRow("terminal server") << "terminalServer"_ba << QVariant();
    QTest::addRow("palette presented") << "isPalettePresented"_ba << QVariant(true);
}

void TestAppStore::equalWritesNotifyNobody()
{
    QFETCH(QByteArray, property);
    QFETCH(QVariant, value);
    // Rows with an invalid value get a real Server, because editingServer and terminalServer hold
    // servers.
    if (!value.isValid())
        value = QVariant::fromValue(addServer(u"web-01"_s));

    const QMetaObject *meta = m_store->metaObject();
    // The property is looked up by its name, so every row must name a Q_PROPERTY of AppStore that
    // has a notify signal.
    const QMetaProperty metaProperty = meta->property(meta->indexOfProperty(property.constData()));
    QVERIFY(metaProperty.isWritable());
    QSignalSpy changed(m_store.get(), metaProperty.notifySignal());

    // The first write changes the value and emits exactly once.
    QVERIFY(metaProperty.write(m_store.get(), value));
    QCOMPARE(metaProperty.read(m_store.get()), value);
    QCOMPARE(changed.count(), 1);

    // Writing the same value again must not emit, so the count stays at 1.
    QVERIFY(metaProperty.write(m_store.get(), value));
    QCOMPARE(changed.count(), 1);
}

void TestAppStore::search_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("expected");

    // Expected names are in creation order.
    const QStringList everyone{u"web-01"_s, u"db-01"_s, u"cache"_s, u"ci-runner"_s, u"scratch"_s};
    QTest::addRow("empty query") << QString() << everyone;
    // A query of spaces only filters nothing, like an empty query.
    QTest::addRow("only spaces filter nothing") << u"   "_s << everyone;
    // Spaces, tabs and line breaks around the query are trimmed before matching.
    QTest::addRow("white space and line breaks around") << u"\n  web-01 \t"_s << QStringList{u"web-01"_s};
    QTest::addRow("case-insensitive") << u"WEB-01"_s << QStringList{u"web-01"_s};
    QTest::addRow("name") << u"ci-run"_s << QStringList{u"ci-runner"_s};
    QTest::addRow("host") << u"redis"_s << QStringList{u"cache"_s};
    QTest::addRow("domain") << u"example.com"_s << QStringList{u"web-01"_s};
    QTest::addRow("user name") << u"deplo"_s << QStringList{u"web-01"_s};
    QTest::addRow("owner") << u"alice"_s << QStringList{u"web-01"_s};
    QTest::addRow("region") << u"beijing"_s << QStringList{u"db-01"_s};
    QTest::addRow("tag") << u"nginx"_s << QStringList{u"web-01"_s};
    // "01 10.0" spans the end of the name and the start of the host. The matched text places the
    // name before the host and the region before the tags, in the order the tags were set.
    QTest::addRow("end of name and start of host") << u"01 10.0"_s << QStringList{u"web-01"_s};
    QTest::addRow("region and first tag") << u"shanghai nginx"_s << QStringList{u"web-01"_s};
    QTest::addRow("two tags") << u"nginx prod"_s << QStringList{u"web-01"_s};
    // A double space never matches, because the fields are joined by a single space.
    QTest::addRow("fields are joined by one space") << u"01  10.0"_s << QStringList{};
    // These rows name fields that are outside the searched text.
    QTest::addRow("notes are not searched") << u"nightly"_s << QStringList{};
    QTest::addRow("OS version is not searched") << u"ubuntu"_s << QStringList{};
    QTest::addRow("port is not searched") << u"2222"_s << QStringList{};
    // Neither the environment's raw value nor its label is searched.
    QTest::addRow("environment is not searched") << u"infra"_s << QStringList{};
    QTest::addRow("environment label is not searched") << u"基础设施"_s << QStringList{};
}

void TestAppStore::search()
{
    QFETCH(QString, query);
    QFETCH(QStringList, expected);
    addInventory();

    // filteredServers reflects the new text immediately, without waiting for the event loop.
    m_store->setSearchText(query);
    QCOMPARE(visibleNames(), expected);
}

void TestAppStore::filters_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("tag"); // empty: no tag filter
    QTest::addColumn<QString>("quickFilter");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("expected");

    // Each row sets group, tag, quick filter and search, and a server must pass all four.
    QTest::addRow("no filter") << u"all"_s << QString() << u"all"_s << QString()
                               << QStringList{u"web-01"_s, u"db-01"_s, u"cache"_s, u"ci-runner"_s,
                                              u"scratch"_s};
    QTest::addRow("ungrouped") << u"ungrouped"_s << QString() << u"all"_s << QString()
                               << QStringList{u"cache"_s, u"scratch"_s};
    QTest::addRow("one group") << u"Prod"_s << QString() << u"all"_s << QString()
                               << QStringList{u"web-01"_s, u"db-01"_s};
    // The missing group resolves to a random id, so nothing is listed.
    QTest::addRow("group that no longer exists")
        << u"missing"_s << QString() << u"all"_s << QString() << QStringList{};
    QTest::addRow("tag") << u"all"_s << u"prod"_s << u"all"_s << QString()
                         << QStringList{u"web-01"_s, u"cache"_s};
    // The tag filter compares names case-sensitively, so "postgres" misses "Postgres".
    QTest::addRow("tag names match exactly")
        << u"all"_s << u"postgres"_s << u"all"_s << QString() << QStringList{};
    // Online needs a recorded latency, so cache, which was probed but has no latency, is excluded.
    QTest::addRow("online includes a slow probe")
        << u"all"_s << QString() << u"online"_s << QString() << QStringList{u"web-01"_s, u"db-01"_s};
    // Recent means any last connection time, however old.
    QTest::addRow("recent means ever connected")
        << u"all"_s << QString() << u"recent"_s << QString() << QStringList{u"web-01"_s, u"ci-runner"_s};
    QTest::addRow("group and tag") << u"ungrouped"_s << u"prod"_s << u"all"_s << QString()
                                   << QStringList{u"cache"_s};
    // cache passes the group and tag filters but has no latency, so it fails the online filter.
    QTest::addRow("unreachable is not online")
        << u"ungrouped"_s << u"prod"_s << u"online"_s << QString() << QStringList{};
    QTest::addRow("all four together")
        << u"Prod"_s << u"prod"_s << u"online"_s << u"shanghai"_s << QStringList{u"web-01"_s};
    QTest::addRow("search excludes within the other filters")
        << u"Prod"_s << QString() << u"online"_s << u"beijing"_s << QStringList{u"db-01"_s};
}

void TestAppStore::filters()
{
    QFETCH(QString, group);
    QFETCH(QString, tag);
    QFETCH(QString, quickFilter);
    QFETCH(QString, search);
    QFETCH(QStringList, expected);
    addInventory();

    m_store->setGroupSelection(groupSelection(group));
    // An empty cell means no tag filter at all, not a filter for the empty name.
    m_store->setTagFilter(tag.isEmpty() ? std::nullopt : std::optional<QString>(tag));
    // The cell holds the raw value "all", "online" or "recent", converted to the enum.
    m_store->setQuickFilter(fromRawValue<QuickFilter>(quickFilter));
    m_store->setSearchText(search);
    QCOMPARE(visibleNames(), expected);
}

void TestAppStore::keepsCreationOrder()
{
    // Inserted newest first: the list still runs from the oldest to the newest.
    for (int minute : {30, 10, 20}) {
        // These servers have names only, and their creation times are 30, 10 and 20 minutes after
        // baseTime.
        auto *server = new Server;
        server->setName(u"node-%1"_s.arg(minute));
        server->setCreatedAt(baseTime.addSecs(60 * minute));
        m_context->insert(server);
    }
    QCOMPARE(visibleNames(), (QStringList{u"node-10"_s, u"node-20"_s, u"node-30"_s}));

    m_store->setSearchText(u"node-"_s);
    QCOMPARE(visibleNames(), (QStringList{u"node-10"_s, u"node-20"_s, u"node-30"_s}));
}

void TestAppStore::searchFollowsRecordChanges()
{
    // The filtered list must follow edits to a server's name, edits to a tag's name, the removal
    // of a tag and the addition of a tag, all without touching the search text.
    Server *web = addServer(u"web"_s);
    Tag *red = tag(u"red"_s);
    web->addTag(red);

    m_store->setSearchText(u"frontend"_s);
    QCOMPARE(visibleNames(), QStringList{});
    web->setName(u"frontend"_s);
    QCOMPARE(visibleNames(), QStringList{u"frontend"_s});

    m_store->setSearchText(u"blue"_s);
    QCOMPARE(visibleNames(), QStringList{});
    red->setName(u"blue"_s);
    QCOMPARE(visibleNames(), QStringList{u"frontend"_s});

    // Removing the tag object takes its name out of the server's searchable text.
    m_context->remove(red);
    QCOMPARE(visibleNames(), QStringList{});

    m_store->setSearchText(u"green"_s);
    QCOMPARE(visibleNames(), QStringList{});
    // tag() inserts "green" into the context before addTag links it.
    web->addTag(tag(u"green"_s));
    QCOMPARE(visibleNames(), QStringList{u"frontend"_s});
}

void TestAppStore::tagCounts_data()
{
    // Each inner list is the tags of one server, and equal names share one Tag through tag().
    QTest::addColumn<QList<QStringList>>("serverTags");
    QTest::addColumn<QStringList>("expected");

    // Counts are sorted ignoring case, so nginx comes before Postgres and Postgres before prod.
    QTest::addRow("letters ignore case")
        << QList<QStringList>{{u"prod"_s, u"nginx"_s}, {u"Postgres"_s, u"prod"_s}}
        << QStringList{u"nginx=1"_s, u"Postgres=1"_s, u"prod=2"_s};
    // Embedded numbers sort by value, so node2 comes before node10.
    QTest::addRow("embedded numbers by value")
        << QList<QStringList>{{u"node10"_s}, {u"node2"_s}, {u"node1"_s, u"node10"_s}}
        << QStringList{u"node1=1"_s, u"node2=1"_s, u"node10=2"_s};
    // Chinese sorts by pinyin: 测试 (ce) before 开发 (kai) before 生产 (sheng).
    QTest::addRow("Chinese by pinyin") << QList<QStringList>{{u"生产"_s}, {u"测试"_s}, {u"开发"_s, u"生产"_s}}
                                       << QStringList{u"测试=1"_s, u"开发=1"_s, u"生产=2"_s};
    // Servers without tags produce no entries, not entries with a zero count.
    QTest::addRow("no tags") << QList<QStringList>{{}, {}} << QStringList{};
}

void TestAppStore::tagCounts()
{
    QFETCH(QList<QStringList>, serverTags);
    QFETCH(QStringList, expected);

    for (const QStringList &names : serverTags) {
        // The name is read before addServer increments the counter, which gives server-0, server-1
        // and so on.
        Server *server = addServer(u"server-%1"_s.arg(m_serverCount));
        for (const QString &name : names)
            server->addTag(tag(name));
    }
    QCOMPARE(describe(m_store->tagCounts()), expected);
}

void TestAppStore::tagCountsIgnoreFilters()
{
    addInventory();
    // These are the counts over all five inventory servers.
    const QStringList all{u"nginx=1"_s, u"Postgres=1"_s, u"prod=2"_s};
    QCOMPARE(describe(m_store->tagCounts()), all);

    // Search, group and tag filter together hide every server, yet the counts do not change.
    m_store->setSearchText(u"scratch"_s);
    m_store->setGroupSelection(groupSelection(u"Dev"_s));
    m_store->toggleTag(u"nginx"_s);
    QCOMPARE(describe(m_store->tagCounts()), all);

    // Adding nginx to the hidden server scratch still raises nginx to 2.
    server(u"scratch"_s)->addTag(tag(u"nginx"_s));
    QCOMPARE(describe(m_store->tagCounts()), (QStringList{u"nginx=2"_s, u"Postgres=1"_s, u"prod=2"_s}));
}

void TestAppStore::displayedServer_data()
{
    QTest::addColumn<QString>("selected"); // empty: none; "?": an id no server has
    QTest::addColumn<bool>("preventsAutoSelection");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("displayed"); // empty: nothing

    // With no selection and no prevention, the first visible server in creation order is
    // displayed.
    QTest::addRow("nothing selected: first visible") << QString() << false << QString() << u"alpha"_s;
    QTest::addRow("nothing selected, first filtered out") << QString() << false << u"db"_s << u"beta-db"_s;
    QTest::addRow("selection wins over first visible")
        << u"gamma-db"_s << false << QString() << u"gamma-db"_s;
    // An explicit selection is displayed even when the filter hides it.
    QTest::addRow("selection hidden by the filter stays") << u"alpha"_s << false << u"db"_s << u"alpha"_s;
    // An id that matches no server is treated like no selection.
    QTest::addRow("unknown selection: first visible") << u"?"_s << false << QString() << u"alpha"_s;
    // With automatic selection prevented, only an explicit, existing selection is displayed.
    QTest::addRow("auto selection prevented") << QString() << true << QString() << QString();
    QTest::addRow("prevented, explicit selection shown") << u"beta-db"_s << true << QString() << u"beta-db"_s;
    QTest::addRow("prevented, unknown selection") << u"?"_s << true << QString() << QString();
    QTest::addRow("nothing visible") << QString() << false << u"zzz"_s << QString();
    QTest::addRow("nothing visible, selection stays") << u"gamma-db"_s << false << u"zzz"_s << u"gamma-db"_s;
}

void TestAppStore::displayedServer()
{
    QFETCH(QString, selected);
    QFETCH(bool, preventsAutoSelection);
    QFETCH(QString, search);
    QFETCH(QString, displayed);
    for (const QString &name : {u"alpha"_s, u"beta-db"_s, u"gamma-db"_s})
        addServer(name);

    QUuid selectedId;
    // A random id that no server has.
    if (selected == u"?")
        selectedId = QUuid::createUuid();
    else if (!selected.isEmpty())
        selectedId = server(selected)->id();
    m_store->setSelectedServerID(selectedId);
    m_store->setPreventsAutoSelection(preventsAutoSelection);
    m_store->setSearchText(search);

    // selectedServer is what gets displayed: the selected server if it exists, otherwise the first
    // visible one unless automatic selection is prevented.
    Server *shown = m_store->selectedServer();
    QCOMPARE(shown ? shown->name() : QString(), displayed);
    // Automatic display only changes what is shown, never the selection.
    QCOMPARE(m_store->selectedServerID(), selectedId);
}

void TestAppStore::afterDeletingTheDisplayedServer_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("restoresDisplay");

    // restoresDisplay means the operation clears preventsAutoSelection, so something is displayed
    // again.
    QTest::addRow("typing a search") << u"search"_s << false;
    QTest::addRow("select") << u"select"_s << true;
    QTest::addRow("open terminal") << u"terminal"_s << true;
    QTest::addRow("toggle tag") << u"tag"_s << true;
    QTest::addRow("quick filter") << u"quick"_s << true;
    QTest::addRow("clear filters") << u"clear"_s << true;
}

void TestAppStore::afterDeletingTheDisplayedServer()
{
    QFETCH(QString, operation);
    QFETCH(bool, restoresDisplay);
    addInventory();

    // db-01 is selected explicitly and is displayed before it is deleted.
    Server *db = server(u"db-01"_s);
    m_store->select(db);
    QCOMPARE(m_store->selectedServer(), db);

    // What the detail pane does after it deleted the server it showed.
    m_context->remove(db);
    m_store->setPreventsAutoSelection(true);
    // Servers remain visible, yet nothing is displayed while automatic selection is prevented.
    QVERIFY(!m_store->filteredServers().isEmpty());
    QVERIFY(!m_store->selectedServer());

    // select and openTerminal display cache. The tag, quick filter and clear operations fall back
    // to the first visible server. Typing a search leaves the prevention in place.
    if (operation == u"search")
        m_store->setSearchText(u"web"_s);
    else if (operation == u"select")
        m_store->select(server(u"cache"_s));
    else if (operation == u"terminal")
        m_store->openTerminal(server(u"cache"_s));
    else if (operation == u"tag")
        m_store->toggleTag(u"prod"_s);
    else if (operation == u"quick")
        m_store->setQuickFilter(QuickFilter::all);
    else if (operation == u"clear")
        m_store->clearFilters();

    // The prevention flag ends as the opposite of restoresDisplay.
    QCOMPARE(m_store->preventsAutoSelection(), !restoresDisplay);
    QCOMPARE(m_store->selectedServer() != nullptr, restoresDisplay);
}

void TestAppStore::derivedValuesAreAnnouncedOncePerBurst()
{
    addInventory();
    // Delivers the notifications queued by addInventory, so the spies start from zero.
    QCoreApplication::processEvents();
    QSignalSpy listChanged(m_store.get(), &AppStore::filteredServersChanged);
    QSignalSpy countsChanged(m_store.get(), &AppStore::tagCountsChanged);
    QSignalSpy displayChanged(m_store.get(), &AppStore::selectedServerChanged);

    // Three writes in one burst must produce a single list announcement once the event loop runs.
    m_store->setSearchText(u"c"_s);
    m_store->setSearchText(u"ca"_s);
    m_store->setSearchText(u"cach"_s);
    QCOMPARE(visibleNames(), QStringList{u"cache"_s});
    // QTRY waits because the announcement is delivered later, not inside setSearchText.
    QTRY_COMPARE(listChanged.count(), 1);
    QTRY_COMPARE(displayChanged.count(), 1);
    // Further event processing brings no extra signals.
    QCoreApplication::processEvents();
    QCOMPARE(listChanged.count(), 1);
    QCOMPARE(displayChanged.count(), 1);
    // Search never changes tag counts, so there is no counts signal.
    QCOMPARE(countsChanged.count(), 0);

    // The same list again is no change.
    m_store->setSearchText(u"cache"_s);
    QCoreApplication::processEvents();
    // "cache" yields the same single-item list as "cach", so no signal is emitted.
    QCOMPARE(listChanged.count(), 1);

    // The store's own changes reach the list before any save.
    Server *newest = addServer(u"cache-2"_s);
    // The new server is listed immediately, before any save.
    QCOMPARE(visibleNames(), (QStringList{u"cache"_s, u"cache-2"_s}));
    QTRY_COMPARE(listChanged.count(), 2);
    // The new redis tag changes the counts, which is announced once.
    newest->addTag(tag(u"redis"_s));
    QTRY_COMPARE(countsChanged.count(), 1);

    // Removing cache changes the display to cache-2, and its prod tag leaves the counts, so prod
    // drops from 2 to 1.
    m_context->remove(server(u"cache"_s));
    QCOMPARE(visibleNames(), QStringList{u"cache-2"_s});
    QCOMPARE(m_store->selectedServer(), newest);
    QTRY_COMPARE(displayChanged.count(), 2);
    QTRY_COMPARE(countsChanged.count(), 2);
}

void TestAppStore::selectClosesTheTerminal()
{
    // web is in the terminal and prevention is set before db is selected.
    Server *web = addServer(u"web"_s);
    Server *db = addServer(u"db"_s);
    m_store->openTerminal(web);
    m_store->setPreventsAutoSelection(true);

    // select closes the terminal, clears the prevention and both stores and displays db.
    m_store->select(db);
    QVERIFY(!m_store->terminalServer());
    QVERIFY(!m_store->preventsAutoSelection());
    QCOMPARE(m_store->selectedServerID(), db->id());
    QCOMPARE(m_store->selectedServer(), db);
}

void TestAppStore::openTerminalSelectsTheServer()
{
    addServer(u"web"_s);
    Server *db = addServer(u"db"_s);
    m_store->setPreventsAutoSelection(true);

    // openTerminal both opens the terminal and selects the server, clearing the prevention.
    m_store->openTerminal(db);
    QCOMPARE(m_store->terminalServer(), db);
    QCOMPARE(m_store->selectedServerID(), db->id());
    QCOMPARE(m_store->selectedServer(), db);
    QVERIFY(!m_store->preventsAutoSelection());
}

void TestAppStore::toggleTag()
{
    addInventory();
    // Group and prevention are set first so the test can check that choosing a tag resets them.
    const GroupSelection prod = groupSelection(u"Prod"_s);
    m_store->setGroupSelection(prod);
    m_store->setPreventsAutoSelection(true);

    // A new tag sets the filter, resets the group to all and clears the prevention. prod in all
    // groups gives web-01 and cache.
    m_store->toggleTag(u"prod"_s);
    QCOMPARE(m_store->tagFilter().value_or(u"<none>"_s), u"prod"_s);
    QCOMPARE(m_store->groupSelection(), GroupSelection::all());
    QVERIFY(!m_store->preventsAutoSelection());
    QCOMPARE(visibleNames(), (QStringList{u"web-01"_s, u"cache"_s}));

    // Another tag replaces the first.
    m_store->toggleTag(u"nginx"_s);
    QCOMPARE(m_store->tagFilter().value_or(u"<none>"_s), u"nginx"_s);

    // The same chip again removes the filter and touches nothing else.
    m_store->setGroupSelection(prod);
    m_store->setPreventsAutoSelection(true);
    m_store->toggleTag(u"nginx"_s);
    QVERIFY(!m_store->tagFilter());
    QCOMPARE(m_store->groupSelection(), prod);
    QVERIFY(!m_store->preventsAutoSelection());

    // Names compare exactly: "Nginx" is another tag.
    m_store->toggleTag(u"nginx"_s);
    m_store->toggleTag(u"Nginx"_s);
    QCOMPARE(m_store->tagFilter().value_or(u"<none>"_s), u"Nginx"_s);
}

// Choosing the active quick filter again keeps it and emits no second signal, but it still clears
// the prevention.
void TestAppStore::quickFilterDoesNotToggleOff()
{
    QSignalSpy changed(m_store.get(), &AppStore::quickFilterChanged);
    m_store->setQuickFilter(QuickFilter::online);
    m_store->setPreventsAutoSelection(true);
    m_store->setQuickFilter(QuickFilter::online);
    QCOMPARE(m_store->quickFilter(), QuickFilter::online);
    QCOMPARE(changed.count(), 1);
    QVERIFY(!m_store->preventsAutoSelection());
}

void TestAppStore::clearFiltersResetsEveryFilter()
{
    // Every filter and the prevention are set, along with an explicit selection, before
    // clearFilters runs.
    addInventory();
    Server *db = server(u"db-01"_s);
    m_store->select(db);
    m_store->setSearchText(u"web"_s);
    m_store->setQuickFilter(QuickFilter::recent);
    m_store->toggleTag(u"prod"_s);
    m_store->setGroupSelection(GroupSelection::ungrouped());
    m_store->setPreventsAutoSelection(true);

    m_store->clearFilters();
    QCOMPARE(m_store->searchText(), QString());
    QCOMPARE(m_store->quickFilter(), QuickFilter::all);
    QCOMPARE(m_store->groupSelection(), GroupSelection::all());
    QVERIFY(!m_store->tagFilter());
    QVERIFY(!m_store->preventsAutoSelection());
    // All five inventory servers are visible again.
    QCOMPARE(m_store->filteredServers().size(), 5);
    // Filters only: the selection stays.
    QCOMPARE(m_store->selectedServerID(), db->id());
}

void TestAppStore::presentNewServerEditor()
{
    // A server being edited is replaced by a blank editor.
    m_store->setEditingServer(addServer(u"web"_s));
    m_store->presentNewServerEditor();
    QVERIFY(!m_store->editingServer());
    QVERIFY(m_store->isEditorPresented());
}

void TestAppStore::toastClearsAfterItsDuration()
{
    // The store times toasts against this clock, so clock.advance() expires a toast without real
    // waiting.
    TestClock clock(baseTime);
    QSignalSpy toastChanged(m_store.get(), &AppStore::toastChanged);
    m_store->showToast(u"已复制 ssh 命令"_s);
    QCOMPARE(m_store->toast().value_or(u"<none>"_s), u"已复制 ssh 命令"_s);
    QCOMPARE(toastChanged.count(), 1);

    // Still up a millisecond before its time, gone at it.
    clock.advance(AppStore::toastDuration - 1ms);
    QCOMPARE(m_store->toast().value_or(u"<none>"_s), u"已复制 ssh 命令"_s);
    QCOMPARE(toastChanged.count(), 1);
    // At exactly toastDuration after it appeared, the toast clears and a second change is emitted.
    clock.advance(1ms);
    QVERIFY(!m_store->toast());
    QCOMPARE(toastChanged.count(), 2);
}

// The first toast's timer must not clear the second: each toast is shown for its own full time.
void TestAppStore::secondToastGetsItsOwnFullDuration()
{
    // The first toast appears at 0 and the second at 1000 ms, so the first's end at toastDuration
    // falls inside the second's window, which ends at 1000 ms plus toastDuration.
    TestClock clock(baseTime);
    QSignalSpy toastChanged(m_store.get(), &AppStore::toastChanged);
    m_store->showToast(u"first"_s);

    clock.advance(1000ms);
    QCOMPARE(m_store->toast().value_or(u"<none>"_s), u"first"_s);

    m_store->showToast(u"second"_s);
    QCOMPARE(m_store->toast().value_or(u"<none>"_s), u"second"_s);
    QCOMPARE(toastChanged.count(), 2);

    // Past the first toast's end, short of the second's: the second stays.
    clock.advance(AppStore::toastDuration - 1ms);
    QCOMPARE(m_store->toast().value_or(u"<none>"_s), u"second"_s);
    QCOMPARE(toastChanged.count(), 2);
    clock.advance(1ms);
    QVERIFY(!m_store->toast());
    QCOMPARE(toastChanged.count(), 3);
}

// A failure is marked as such; the next confirmation is not, even with the same text; a toast
// that clears keeps its kind while it leaves.
void TestAppStore::failureToastsAreMarked()
{
    // showToast with the same text still counts as a change, because the kind changes from failure
    // to confirmation.
    TestClock clock(baseTime);
    QSignalSpy toastChanged(m_store.get(), &AppStore::toastChanged);
    m_store->showFailure(u"终端暂无内容"_s);
    QCOMPARE(m_store->toast().value_or(u"<none>"_s), u"终端暂无内容"_s);
    QVERIFY(m_store->toastIsFailure());
    m_store->showToast(u"终端暂无内容"_s);
    QVERIFY(!m_store->toastIsFailure());
    QCOMPARE(toastChanged.count(), 2);
    m_store->showFailure(u"无法连接到 192.0.2.1:22"_s);
    // After expiry the text is gone, but toastIsFailure still reports the last toast's kind.
    clock.advance(AppStore::toastDuration);
    QVERIFY(!m_store->toast());
    QVERIFY(m_store->toastIsFailure());
}

// Each block opens the same file store and destroys it on exit. The second block bootstraps with a
// new AppStore, and the last reopening reads what bootstrap saved.
void TestAppStore::bootstrapRepairsSessionsAndSeedsGroups()
{
    // The file lives under the test environment's directory.
    const QString path = m_environment->path(u"data/Tidewick/bootstrap.sqlite"_s);
    const QDateTime openStart = baseTime.addSecs(3600);
    QUuid openId;
    QUuid closedId;
    {
        // The first launch stores one server with an open session and a closed one.
        std::unique_ptr<ModelContainer> container = openStore(path);
        QVERIFY(container);
        ModelContext *context = container->mainContext();
        auto *web = new Server;
        web->setName(u"web"_s);
        context->insert(web);

        // Left open by a crash, with a stale duration.
        auto *open = new SessionRecord;
        open->setStartedAt(openStart);
        open->setDurationSeconds(42);
        open->setServer(web);
        context->insert(open);
        openId = open->id();

        auto *closed = new SessionRecord;
        closed->setStartedAt(baseTime);
        closed->setEndedAt(baseTime.addSecs(600));
        closed->setDurationSeconds(600);
        closed->setExitCode(0);
        closed->setEndReason(SessionEndReason::exited);
        closed->setServer(web);
        context->insert(closed);
        closedId = closed->id();
        QVERIFY(context->save());
    }
    {
        // A fresh store bootstraps once and announces it once.
        std::unique_ptr<ModelContainer> container = openStore(path);
        QVERIFY(container);
        AppStore store;
        QSignalSpy didBootstrap(&store, &AppStore::didBootstrapChanged);
        store.bootstrap(container->mainContext());
        QVERIFY(store.didBootstrap());
        QCOMPARE(didBootstrap.count(), 1);
    }

    std::unique_ptr<ModelContainer> container = openStore(path);
    QVERIFY(container);
    ModelContext *context = container->mainContext();

    auto open = context->fetch<SessionRecord>({Predicate::equals("id", openId), {}, {}});
    QVERIFY(open);
    QCOMPARE(open->size(), 1);
    const SessionRecord *repaired = open->first();
    // The open session is closed at its own start time, its stale duration is cleared and its end
    // reason is "interrupted".
    QCOMPARE(repaired->endedAt().value_or(QDateTime()), openStart);
    QVERIFY(!repaired->durationSeconds());
    QCOMPARE(repaired->endReasonRaw(), u"interrupted"_s);

    auto closed = context->fetch<SessionRecord>({Predicate::equals("id", closedId), {}, {}});
    QVERIFY(closed);
    QCOMPARE(closed->size(), 1);
    const SessionRecord *untouched = closed->first();
    // The closed session keeps its end time, its duration and its exit reason.
    QCOMPARE(untouched->endedAt().value_or(QDateTime()), baseTime.addSecs(600));
    QCOMPARE(untouched->durationSeconds().value_or(-1), qint64(600));
    QCOMPARE(untouched->endReasonRaw(), u"exited"_s);

    // The seeded groups are read in sortIndex order.
    auto groups = context->fetch<ServerGroup>({{}, SortKey{"sortIndex", true}, {}});
    QVERIFY(groups);
    QStringList seeded;
    QSet<QUuid> ids;
    for (const ServerGroup *group : std::as_const(*groups)) {
        seeded << u"%1 %2 %3"_s.arg(group->name())
                      .arg(group->sortIndex())
                      .arg(group->colorHex().value_or(u"-"_s));
        ids.insert(group->id());
    }
    // Four groups are seeded with sort indexes 0 to 3 and a color each.
    QCOMPARE(seeded, (QStringList{u"生产环境 0 #FF6B5E"_s, u"测试环境 1 #FFB340"_s, u"开发环境 2 #58A6FF"_s,
                                  u"基础设施 3 #A78BFA"_s}));
    // Each seeded group has a distinct, non-null id.
    QCOMPARE(ids.size(), 4);
    QVERIFY(!ids.contains(QUuid()));
}

void TestAppStore::bootstrapKeepsExistingGroups()
{
    // The existing group is saved before bootstrap runs.
    addGroup(u"Ops"_s, 7);
    QVERIFY(m_context->save());

    m_store->bootstrap(m_context);
    auto groups = m_context->fetch<ServerGroup>();
    QVERIFY(groups);
    // Because a group exists, nothing is seeded.
    QCOMPARE(groups->size(), 1);
    QCOMPARE(groups->first()->name(), u"Ops"_s);
}

void TestAppStore::bootstrapRunsOncePerProcess()
{
    QSignalSpy didBootstrap(m_store.get(), &AppStore::didBootstrapChanged);
    // The first bootstrap on an empty store seeds the four groups.
    m_store->bootstrap(m_context);
    QCOMPARE(m_context->fetch<ServerGroup>()->size(), 4);

    // The user deletes every group and a session is left open.
    auto seeded = m_context->fetch<ServerGroup>();
    QVERIFY(seeded);
    for (ServerGroup *group : std::as_const(*seeded))
        m_context->remove(group);
    // A session without an end time counts as open.
    auto *open = new SessionRecord;
    open->setServer(addServer(u"web"_s));
    m_context->insert(open);
    QVERIFY(m_context->save());

    // The main window's start-up task runs again in the same process: nothing happens.
    m_store->bootstrap(m_context);
    QCOMPARE(didBootstrap.count(), 1);
    QCOMPARE(m_context->fetch<ServerGroup>()->size(), 0);
    QVERIFY(!open->endedAt());
    QVERIFY(!m_context->hasChanges());

    // The next launch repairs and seeds again.
    AppStore nextLaunch;
    // A new AppStore on the same context repairs the open session and seeds the groups again.
    nextLaunch.bootstrap(m_context);
    QCOMPARE(m_context->fetch<ServerGroup>()->size(), 4);
    // The end time equals the start time, whatever that was.
    QCOMPARE(open->endedAt().value_or(QDateTime()), open->startedAt());
    QCOMPARE(open->endReason(), SessionEndReason::interrupted);
}

void TestAppStore::fetchGroupMatchesExactly()
{
    // Returns exactly the group with this name. Case and surrounding spaces matter, and an unknown
    // name gives null.
    ServerGroup *prod = addGroup(u"Prod"_s, 0);
    addGroup(u"Dev"_s, 1);

    QCOMPARE(AppStore::fetchGroup(u"Prod"_s, m_context), prod);
    QVERIFY(!AppStore::fetchGroup(u"prod"_s, m_context));
    QVERIFY(!AppStore::fetchGroup(u" Prod"_s, m_context));
    QVERIFY(!AppStore::fetchGroup(u"Staging"_s, m_context));
}

void TestAppStore::createGroup_data()
{
    QTest::addColumn<QList<qint64>>("existingIndexes"); // groups "g0", "g1", … with these indexes
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("result"); // empty: nothing returned
    QTest::addColumn<bool>("creates");
    QTest::addColumn<qint64>("sortIndex");

    QTest::addRow("first group") << QList<qint64>{} << u"ops"_s << u"ops"_s << true << qint64(0);
    // The new index is the largest existing index plus one, in any order of existing indexes: {0,
    // 5, 2} gives 6, {-5, -3} gives -2 and no groups gives 0.
    QTest::addRow("after the largest index")
        << QList<qint64>{0, 5, 2} << u"ops"_s << u"ops"_s << true << qint64(6);
    QTest::addRow("after negative indexes")
        << QList<qint64>{-5, -3} << u"ops"_s << u"ops"_s << true << qint64(-2);
    // The name is trimmed before it is used and compared.
    QTest::addRow("name is trimmed") << QList<qint64>{0} << u" \t ops\n"_s << u"ops"_s << true << qint64(1);
    // "  g1  " trims to an existing name, so that group is returned and nothing is created.
    QTest::addRow("existing name with spaces around")
        << QList<qint64>{0, 1} << u"  g1  "_s << u"g1"_s << false << qint64(1);
    // Comparison is case-sensitive, so G1 is a new group with index 2.
    QTest::addRow("names compare exactly") << QList<qint64>{0, 1} << u"G1"_s << u"G1"_s << true << qint64(2);
    // A blank or empty name returns null and creates nothing.
    QTest::addRow("blank name") << QList<qint64>{0} << u" \n\t "_s << QString() << false << qint64(0);
    QTest::addRow("empty name") << QList<qint64>{0} << QString() << QString() << false << qint64(0);
}

void TestAppStore::createGroup()
{
    QFETCH(QList<qint64>, existingIndexes);
    QFETCH(QString, name);
    QFETCH(QString, result);
    QFETCH(bool, creates);
    QFETCH(qint64, sortIndex);

    QSet<QUuid> existingIds;
    // Groups are named g0, g1 and so on in row order, and they are saved so that hasChanges
    // afterwards reflects only createGroup.
    for (qsizetype i = 0; i < existingIndexes.size(); ++i)
        existingIds.insert(addGroup(u"g%1"_s.arg(i), existingIndexes[i])->id());
    QVERIFY(m_context->save());

    ServerGroup *group = AppStore::createGroup(name, m_context);
    QCOMPARE(group ? group->name() : QString(), result);
    // The context holds the existing groups plus the new one, if one was created.
    QCOMPARE(m_context->fetch<ServerGroup>()->size(), existingIndexes.size() + (creates ? 1 : 0));
    // The caller saves.
    QCOMPARE(m_context->hasChanges(), creates);
    if (!group)
        return;
    QCOMPARE(group->sortIndex(), sortIndex);
    // A returned existing group keeps its id, and a created one has a new id.
    QCOMPARE(existingIds.contains(group->id()), !creates);
    if (creates) {
        QVERIFY(!group->id().isNull());
        QVERIFY(!group->colorHex());
        // A created group is live in the context and has no color.
        QVERIFY(m_context->isLive(group));
    }
}

QTEST_GUILESS_MAIN(TestAppStore)
#include "tst_appstore.moc"
