/*
 * Checks that the real windows publish what a screen reader needs: filtered list rows, values read
 * with their captions, the jump-host chain, a terminal window with its named controls, and the
 * import result. Each test seeds a WindowFixture, drives it through its store, clicks and keys,
 * then hands a predicate to AccessibleTree::read. treeListing and treeWith build the two most
 * common predicates. Callers treat an empty optional as the tree never matching, and use a
 * non-empty one for further find calls. initTestCase gates every test on the real accessibility
 * component being available.
 */
#include "AccessibleTree.h"
#include "LocalListener.h"
#include "RealComponent.h"
#include "SampleInventory.h"
#include "WindowFixture.h"
#include "ui/terminal/TerminalWindows.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(TidewickPlugin)

// The real windows as a screen reader meets them: the AT-SPI tree Qt publishes, read by pyatspi
// from another process on a private accessibility bus.
class TestWindowAccessibility : public QObject {
    Q_OBJECT

    static void sample(ModelContext *context) { SampleInventory::populate(context); }

    // The names of the rows the server list holds for a screen reader.
    static QStringList listedServers(const AccessibleNode &tree)
    {
        // Finds the list by role and accessible name; when the tree has no such list, the result
        // is an empty name list, so a comparison fails rather than crashing.
        const AccessibleNode *list = tree.find(QStringLiteral("list"), QStringLiteral("服务器列表"));
        return list ? list->namesOf(QStringLiteral("list item")) : QStringList();
    }

    // Takes the list by value so the caller's list keeps its order. Only the copy is sorted, which
    // makes a comparison ignore the order rows appear in.
    static QStringList sorted(QStringList names)
    {
        names.sort();
        return names;
    }

    // Matches only when the tree lists exactly these rows, extra or missing rows included. Sorting
    // both sides means the tree's row order need not follow filteredServers.
    static std::optional<AccessibleNode> treeListing(const QStringList &servers)
    {
        return AccessibleTree::read(
            [&](const AccessibleNode &tree) { return sorted(listedServers(tree)) == sorted(servers); });
    }

    // Matches as soon as any node with this role and name exists anywhere in the tree.
    static std::optional<AccessibleNode> treeWith(const QString &role, const QString &name)
    {
        return AccessibleTree::read(
            [&](const AccessibleNode &tree) { return tree.find(role, name) != nullptr; });
    }

private slots:
    // Runs before any test, so no test reads a tree when AccessibleTree::whyMissing reports the
    // component unavailable.
    void initTestCase() { REQUIRE_REAL_COMPONENT(AccessibleTree::whyMissing()); }

    void theListInTheTreeFollowsTheFilters()
    {
        WindowFixture window(sample);
        QVERIFY(window.show());
        QStringList all;
        for (const Server *server : window.store()->filteredServers())
            all << server->name();
        // The sample inventory is expected to show nine servers unfiltered; the tree must then
        // list all nine.
        QCOMPARE(all.size(), 9);
        QVERIFY2(treeListing(all), "the tree does not list every server");

        window.click(window.findVisible(QStringLiteral("ungroupedRow")));
        const std::optional<AccessibleNode> ungrouped = treeListing({QStringLiteral("个人实验机")});
        // Only one row may remain, so rows hidden by the group filter must leave the tree, not
        // just stop showing.
        QVERIFY2(ungrouped, "rows left out by the group stay in the tree");
        const AccessibleNode *row =
            ungrouped->find(QStringLiteral("list item"), QStringLiteral("个人实验机"));
        // The remaining row must also be reported as showing, not just be present.
        QVERIFY(row->showing());

        // Returns to the unfiltered list first, so the search runs over the whole inventory and
        // must leave exactly two rows.
        window.click(window.findVisible(QStringLiteral("allServersRow")));
        window.click(window.findVisible(QStringLiteral("searchField")));
        window.type(QStringLiteral("订单"));
        QVERIFY2(treeListing({QStringLiteral("上海-订单数据库-主"), QStringLiteral("上海-订单数据库-从")}),
                 "rows left out by the search stay in the tree");

        window.click(window.findVisible(QStringLiteral("clearSearchButton")));
        // Clearing the search must restore the full nine-row listing.
        QVERIFY2(treeListing(all), "the rows do not come back with the cleared search");
    }

    // Each value is read with the caption a sighted person sees above or beside it.
    void valuesAreReadWithTheirCaptions()
    {
        WindowFixture window(sample);
        QVERIFY(window.show());
        Server *server = window.store()->filteredServers().first();
        window.store()->select(server);
        const std::optional<AccessibleNode> tree =
            treeWith(QStringLiteral("label"), QStringLiteral("主机地址：") + server->host());
        QVERIFY2(tree, "the host address is read without its caption");
        // The expected values belong to the first listed sample server; each must be one label
        // that combines caption and value.
        for (const QString &name : {QStringLiteral("域名：—"), QStringLiteral("分组：生产环境"),
                                    QStringLiteral("负责人：未指定"), QStringLiteral("状态：在线"),
                                    QStringLiteral("延时：18 ms"), QStringLiteral("认证：SSH Key / agent")})
            QVERIFY2(tree->find(QStringLiteral("label"), name), qPrintable(name));

        window.app()->showSettings();
        const std::optional<AccessibleNode> settings =
            treeWith(QStringLiteral("label"), QStringLiteral("数据库位置：") + window.app()->storeLocation());
        QVERIFY2(settings, "the database location is read without its caption");
    }

    // The detail reads the whole chain; the editor's picker says what is chosen, and its list and
    // search are in the tree.
    void theJumpHostIsReadWithItsChain()
    {
        WindowFixture window([](ModelContext *context) {
            SampleInventory::populate(context);
            // Fetches at most one server with the given name and returns it.
            const auto named = [&](const char *name) {
                auto found =
                    context->fetch<Server>({Predicate::equals("name", QString::fromUtf8(name)), {}, 1});
                return found->first();
            };
            // Builds a two-hop chain: the order database jumps through 堡垒机, which in turn jumps
            // through the gateway.
            named("堡垒机")->setJumpServer(named("北京-网关-01"));
            named("上海-订单数据库-主")->setJumpServer(named("堡垒机"));
        });
        QVERIFY(window.show());
        Server *server = window.store()->filteredServers().first();
        QCOMPARE(server->name(), QStringLiteral("上海-订单数据库-主"));
        window.store()->select(server);
        // The chain reads from the outermost hop inward, so the gateway comes before 堡垒机, the
        // server's own jump host.
        const QString chain = QStringLiteral("经由 北京-网关-01 → 堡垒机");
        const std::optional<AccessibleNode> detail = treeWith(QStringLiteral("label"), chain);
        QVERIFY2(detail, "the subtitle does not read the chain");
        QVERIFY2(detail->find(QStringLiteral("label"), QStringLiteral("跳板机：") + chain),
                 "the grid does not read the chain");

        window.store()->setEditingServer(server);
        window.store()->setEditorPresented(true);
        // The picker button's name is its caption followed by the currently chosen jump host.
        QVERIFY2(treeWith(QStringLiteral("push button"), QStringLiteral("跳板机：堡垒机")),
                 "the picker is not named");
        QTRY_VERIFY(window.findVisible(QStringLiteral("jumpPicker")));
        window.click(window.findVisible(QStringLiteral("jumpPicker")));
        const std::optional<AccessibleNode> open =
            treeWith(QStringLiteral("list item"), QStringLiteral("个人实验机"));
        QVERIFY2(open, "the choices are not in the tree");
        QVERIFY2(open->find(QStringLiteral("list item"), QStringLiteral("不使用")),
                 "不使用 is not in the tree");
        // Matches on name alone, whatever role the search field is given.
        QVERIFY2(!open->findAll([](const AccessibleNode &node) {
                          return node.name == QStringLiteral("搜索跳板机");
                      })
                      .isEmpty(),
                 "the search is not named");
    }

    // A terminal window is a window of its own in the tree, named by its title, with its controls
    // named; the server's row tells that it has one.
    void aTerminalWindowInTheTree()
    {
        LocalListener closed(false);
        WindowFixture window(sample);
        QVERIFY(window.show());
        Server *server = window.store()->filteredServers().first();
        // Only this machine is ever connected to: a closed port of 127.0.0.1.
        server->setHost(QStringLiteral("127.0.0.1"));
        server->setPort(closed.port());
        // Connects to the closed local port, so the window opens without reaching any other host.
        QVERIFY(window.app()->terminalWindows()->open(server));
        const QString title = server->name() + QStringLiteral(" — Tidewick");
        const std::optional<AccessibleNode> tree = AccessibleTree::read([&](const AccessibleNode &tree) {
            const AccessibleNode *frame = tree.find(QStringLiteral("frame"), title);
            // Both must hold at once: a frame titled with the server name and a terminal node
            // inside that frame.
            return frame && frame->find(QStringLiteral("terminal"), QStringLiteral("终端"));
        });
        QVERIFY2(tree, "the terminal window is not in the tree with its terminal");
        const AccessibleNode *frame = tree->find(QStringLiteral("frame"), title);
        for (const QString &button :
             {QStringLiteral("复制终端内容"), QStringLiteral("断开连接 (Ctrl+Shift+W)")})
            QVERIFY2(frame->find(QStringLiteral("push button"), button), qPrintable(button));
        const AccessibleNode *back =
            frame->find(QStringLiteral("push button"), QStringLiteral("返回服务器详情"));
        // A back button may exist in the frame, but a separate terminal window must not show it.
        QVERIFY(!back || !back->showing());
        const AccessibleNode *row = tree->find(QStringLiteral("list item"), server->name());
        QVERIFY(row);
        // The row's description ends with a note that the server is open in a terminal window.
        QVERIFY2(row->description.endsWith(QStringLiteral("已在终端窗口中打开")),
                 qPrintable(row->description));
    }

    void theImportResultIsInTheTree()
    {
        WindowFixture window;
        QVERIFY(window.show());
        // Writes an ssh config with a single Host entry into the fixture's own environment, so the
        // import finds exactly one server.
        QDir().mkpath(window.environment().path(QStringLiteral(".ssh")));
        QFile config(window.environment().path(QStringLiteral(".ssh/config")));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write("Host web\n  HostName 192.0.2.10\n  User deploy\n");
        config.close();

        window.store()->setSSHImportPresented(true);
        QTRY_VERIFY(window.findVisible(QStringLiteral("sshImportReady")));
        window.key(Qt::Key_Return);
        QTRY_VERIFY(window.findVisible(QStringLiteral("sshImportDone")));
        // One server is added and none skipped, and this result must reach the tree as a label.
        QVERIFY2(treeWith(QStringLiteral("label"), QStringLiteral("新增 1 台，跳过 0 台")),
                 "the import's result is not in the tree");
    }
};

TIDEWICK_ACCESSIBILITY_TEST_MAIN(TestWindowAccessibility)
#include "tst_windowaccessibility.moc"
