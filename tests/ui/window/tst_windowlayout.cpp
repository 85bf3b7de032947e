/*
 * Checks where things land at the window's sizes. Header actions and detail cards must stay in the
 * pane with a very long host. The server list must keep room for three rows under a crowded
 * sidebar. A long editor error must wrap inside its sheet. Toasts must show the right symbol,
 * tooltips must use the dark colours and close when covered, and a single server must show no
 * scroll thumb. Each test seeds a WindowFixture with one of the namespace's seeding functions,
 * resizes it before showing, and compares scene rectangles from sceneRect.
 */
#include "SampleInventory.h"
#include "WindowFixture.h"
#include "ui/editor/ServerForm.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(TidewickPlugin)

namespace {

// The three widths tried for the detail header; minimumSize is also used by the sidebar and editor
// tests.
const QSize defaultSize(1200, 800);
const QSize narrowSize(1024, 768);
const QSize minimumSize(940, 620);

// A cloud machine as people name them: the host alone is wider than the detail at the minimum size.
void cloudServer(ModelContext *context)
{
    SampleInventory::populate(context);
    // Added on top of the sample inventory so headerActionsStayInTheWindow can select it by name
    // through serverNamed.
    auto *server = new Server;
    server->setName(QStringLiteral("ec2-日本-前端节点"));
    server->setHost(QStringLiteral("ec2-54-123-45-67.ap-northeast-1.compute.amazonaws.com"));
    server->setUsername(QStringLiteral("ubuntu"));
    server->setOsVersion(QStringLiteral("Ubuntu 22.04.3 LTS"));
    server->setOwner(QStringLiteral("平台组 · 东京值班"));
    server->setCreatedAt(QDateTime::currentDateTimeUtc());
    context->insert(server);
}

// Eight groups and fifteen tags, so the sidebar's upper sections are taller than the window allows.
void crowdedSidebar(ModelContext *context)
{
    SampleInventory::populate(context);
    // Three extra groups beyond those the sample inventory already creates.
    for (const char *name : {"上海机房", "北京机房", "海外节点"})
        SampleInventory::groupNamed(context, QString::fromUtf8(name));
    const auto servers = context->fetch<Server>();
    QList<Tag *> tags;
    for (int index = 0; index < 15; ++index)
        tags << SampleInventory::tagNamed(context, QStringLiteral("标签%1").arg(index + 1));
    // Server i gets tags i+1 through i+7, and mid clamps at the list's end. With nine servers,
    // index 8 takes 标签9 to 标签15, so every tag is used.
    for (qsizetype index = 0; index < servers->size(); ++index)
        servers->at(index)->setTags(tags.mid(index, 7));
}

void sample(ModelContext *context)
{
    SampleInventory::populate(context);
}

// Searches every stored server in the context, not the store's filtered list, and returns nullptr
// when no name matches.
Server *serverNamed(WindowFixture &window, const QString &name)
{
    const auto servers = window.context()->fetch<Server>();
    for (Server *server : *servers) {
        if (server->name() == name)
            return server;
    }
    return nullptr;
}

// Uses the item's full bounds in scene coordinates, without any clipping by ancestors.
QRectF sceneRect(const QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

} // namespace

// Where things land at the window's sizes: nothing the person needs is pushed out of the window.
class TestWindowLayout : public QObject {
    Q_OBJECT

private slots:
    void headerActionsStayInTheWindow_data()
    {
        QTest::addColumn<QSize>("size");
        // Each row resizes the window before it is shown, down to the minimum, where the host is
        // widest relative to the pane.
        QTest::addRow("default 1200×800") << defaultSize;
        QTest::addRow("1024 wide") << narrowSize;
        QTest::addRow("minimum size") << minimumSize;
    }
    void headerActionsStayInTheWindow()
    {
        QFETCH(QSize, size);
        WindowFixture window(cloudServer);
        window.window()->resize(size);
        QVERIFY(window.show());
        // The window must keep the requested size after showing, so each row really lays out at
        // that size.
        QCOMPARE(window.window()->size(), size);
        window.store()->select(serverNamed(window, QStringLiteral("ec2-日本-前端节点")));
        QVERIFY(window.settle());

        window.grab(QStringLiteral("layout-long-host-%1x%2").arg(size.width()).arg(size.height()));
        QQuickItem *detail = window.findVisible(QStringLiteral("detailArea"));
        QVERIFY(detail);
        const QRectF pane = sceneRect(detail);
        // Each of the five header actions must lie wholly inside the detail pane.
        for (const char *name : {"connectButton", "copyButton", "editButton", "moreButton", "probeButton"}) {
            QQuickItem *action = window.findVisible(QString::fromLatin1(name));
            QVERIFY2(action, name);
            const QRectF shown = sceneRect(action);
            QVERIFY2(pane.contains(shown), qPrintable(QStringLiteral("%1 at %2,%3 %4×%5 leaves the pane")
                                                          .arg(QString::fromLatin1(name))
                                                          .arg(shown.x())
                                                          .arg(shown.y())
                                                          .arg(shown.width())
                                                          .arg(shown.height())));
        }

        // The subtitle keeps the whole host for the tooltip and the reader, and shows it elided.
        QQuickItem *host = window.findVisible(QStringLiteral("hostButton"));
        QVERIFY(host);
        QVERIFY(pane.contains(sceneRect(host)));
        // The host is shown elided, yet its text property keeps the whole host for the tooltip and
        // the reader.
        QVERIFY(host->property("truncated").toBool());
        // Only the host gives way; the server name is still shown whole.
        QVERIFY(!window.findVisible(QStringLiteral("serverName"))->property("truncated").toBool());
        QCOMPARE(host->property("text").toString(),
                 QStringLiteral("ec2-54-123-45-67.ap-northeast-1.compute.amazonaws.com"));
        QVERIFY(pane.contains(sceneRect(window.findVisible(QStringLiteral("osVersion")))));

        // No card is wider than the pane.
        QList<QQuickItem *> pending{detail};
        int cards = 0;
        // Breadth-first walk over the detail's whole subtree. A hidden item's children are still
        // visited; only the card check itself requires visibility.
        while (!pending.isEmpty()) {
            QQuickItem *item = pending.takeFirst();
            if (item->objectName().startsWith(u"card:") && item->isVisible()) {
                ++cards;
                // Cards must end 28 short of the pane's right edge, with 0.5 allowed for
                // fractional positions. For example, a pane ending at 1200 allows a card to end at
                // 1172.5.
                QVERIFY2(sceneRect(item).right() <= pane.right() - 28 + 0.5,
                         qPrintable(QStringLiteral("%1 ends at %2 in %3")
                                        .arg(item->objectName())
                                        .arg(sceneRect(item).right())
                                        .arg(pane.right())));
            }
            pending << item->childItems();
        }
        // Exactly three visible cards are expected, so a card that vanished would also fail here.
        QCOMPARE(cards, 3);
    }

    void theServerListKeepsThreeRowsWithManyGroupsAndTags()
    {
        WindowFixture window(crowdedSidebar);
        window.window()->resize(minimumSize);
        QVERIFY(window.show());
        // Waits until the last added group row exists, so the sidebar has reached its full height
        // before measuring.
        QTRY_VERIFY(window.findVisible(QStringLiteral("groupRow:海外节点")));
        QVERIFY(window.settle());
        QQuickItem *list = window.findVisible(QStringLiteral("serverList"));
        QVERIFY(list);
        // Takes the first delegate under the list's content item as the row height sample;
        // value(0) yields null when the list is empty.
        QQuickItem *row = list->property("contentItem").value<QQuickItem *>()->childItems().value(0);
        QVERIFY(row);
        QVERIFY2(list->height() >= 3 * row->height(),
                 qPrintable(QStringLiteral("%1 for rows of %2").arg(list->height()).arg(row->height())));
        // The whole list must also lie inside the window, not just be tall enough.
        QVERIFY2(QRectF(QPointF(0, 0), window.window()->size()).contains(sceneRect(list)),
                 qPrintable(QStringLiteral("the list lies at %1 to %2")
                                .arg(sceneRect(list).top())
                                .arg(sceneRect(list).bottom())));
        window.grab(QStringLiteral("layout-crowded-sidebar"));

        // Every group and tag can still be reached.
        QQuickItem *lastTag = window.findVisible(QStringLiteral("tagChip:标签15"));
        QVERIFY(lastTag);
        // Clicking the last tag proves that the crowded sidebar still lets it be reached and used.
        window.click(lastTag);
        QTRY_COMPARE(window.store()->tagFilter(), QStringLiteral("标签15"));
    }

    // Long reasons wrap in the editor's footer, whole, inside the sheet: a keyring that cannot be
    // reached answers with one.
    void aLongFooterErrorIsShownWhole()
    {
        WindowFixture window(sample);
        // The keyring refuses every write as unavailable, so saving a password login must fail
        // with a long message.
        window.keyring().refuse({KeychainError::Kind::serviceUnavailable, 0, {}});
        window.window()->resize(minimumSize);
        QVERIFY(window.show());
        window.key(Qt::Key_N, Qt::ControlModifier);
        QTRY_VERIFY(window.findVisible(QStringLiteral("serverEditor")));
        auto *form = window.window()->findChild<ServerForm *>(QStringLiteral("serverForm"));
        QVERIFY(form);
        form->setName(QStringLiteral("密码登录"));
        form->setHost(QStringLiteral("192.0.2.5"));
        // Password mode with a password makes saving write to the keyring, which triggers the
        // refused write.
        form->setAuthModeRaw(QStringLiteral("password"));
        form->setPassword(QStringLiteral("s3cret-for-the-test"));
        window.click(window.findVisible(QStringLiteral("editorSave")));
        QQuickItem *footer = window.findVisible(QStringLiteral("editorFooterText"));
        // The error arrives after the save, so the test retries until the footer shows the keyring
        // message.
        QTRY_VERIFY(footer &&
                    footer->property("text").toString().startsWith(QStringLiteral("无法写入密钥环：")));
        QVERIFY(window.settle());
        const QString message = footer->property("text").toString();
        // More than 40 characters makes the message too long for one line of the editor at the
        // minimum size.
        QVERIFY2(message.size() > 40, qPrintable(message));
        QVERIFY(!footer->property("truncated").toBool());
        // Not truncated and at least two lines means the footer wraps instead of eliding.
        QVERIFY(footer->property("lineCount").toInt() >= 2);
        QQuickItem *sheet = window.findVisible(QStringLiteral("serverEditor"));
        QVERIFY(sceneRect(sheet).contains(sceneRect(footer)));
        window.grab(QStringLiteral("layout-editor-long-error"));
    }

    // Failures carry a warning sign, confirmations a check mark.
    void failureToastsCarryAWarning()
    {
        WindowFixture window(sample);
        QVERIFY(window.show());
        // A confirmation toast must carry the check mark symbol.
        window.store()->showToast(QStringLiteral("已复制 ssh 命令"));
        QTRY_COMPARE(window.findVisible(QStringLiteral("toastSymbol"))->property("name").toString(),
                     QStringLiteral("checkmark"));
        window.click(window.findVisible(QStringLiteral("newGroupButton")));
        QTRY_VERIFY(window.findVisible(QStringLiteral("groupNameField")));
        // The sample already has this group, so creating it again must fail and raise a failure
        // toast.
        window.type(QStringLiteral("生产环境"));
        window.key(Qt::Key_Return);
        QTRY_COMPARE(window.store()->toast().value_or(QString()), QStringLiteral("分组「生产环境」已存在"));
        QTRY_COMPARE(window.findVisible(QStringLiteral("toastSymbol"))->property("name").toString(),
                     QStringLiteral("exclamationmark.triangle.fill"));
        window.grab(QStringLiteral("layout-failure-toast"));
    }

    // A tooltip wears the window's colours and leaves when its control is pressed or covered.
    void tooltipsLeaveWhenTheirControlIsCovered()
    {
        WindowFixture window(sample, QStringLiteral("dark"));
        QVERIFY(window.show());
        window.store()->select(window.store()->filteredServers().first());
        QVERIFY(window.settle());
        QQuickItem *connect = window.findVisible(QStringLiteral("connectButton"));
        QVERIFY(connect);
        auto *tip = connect->findChild<QObject *>(QStringLiteral("hoverTip"));
        QVERIFY(tip);
        // Moves the pointer below the button first, so the second move enters it and delivers a
        // hover.
        QTest::mouseMove(window.window(), sceneRect(connect).center().toPoint() + QPoint(0, 30));
        QTest::mouseMove(window.window(), sceneRect(connect).center().toPoint());
        QTRY_VERIFY(connect->property("hovered").toBool());
        QTRY_VERIFY(tip->property("opened").toBool());
        auto *background = tip->property("background").value<QQuickItem *>();
        // In the dark appearance, the tooltip's background must use the window's dark colour.
        QCOMPARE(background->property("color").value<QColor>(), QColor("#2B2B2B"));
        window.grab(QStringLiteral("layout-tooltip-dark"));
        // The terminal covers the detail (Ctrl+Enter with the pointer still on the button).
        window.key(Qt::Key_Return, Qt::ControlModifier);
        QTRY_VERIFY(window.findVisible(QStringLiteral("terminalPane")));
        QTRY_VERIFY(!tip->property("visible").toBool());
        // Clearing the terminal server removes the pane and uncovers the detail again.
        window.store()->setTerminalServer(nullptr);
        QTRY_VERIFY(!window.findVisible(QStringLiteral("terminalPane")));

        // The primary menu opens over its button.
        QQuickItem *menuButton = window.findVisible(QStringLiteral("primaryMenuButton"));
        auto *menuTip = menuButton->findChild<QObject *>(QStringLiteral("hoverTip"));
        QVERIFY(menuTip);
        QTest::mouseMove(window.window(), sceneRect(menuButton).center().toPoint());
        QTRY_VERIFY(menuTip->property("opened").toBool());
        // Pressing the button opens its menu, and that alone must close the tip.
        QTest::mouseClick(window.window(), Qt::LeftButton, Qt::NoModifier,
                          sceneRect(menuButton).center().toPoint());
        QTRY_VERIFY(window.findVisible(QStringLiteral("searchCommand")));
        QTRY_VERIFY(!menuTip->property("visible").toBool());
    }

    void aShortListShowsNoScrollThumb()
    {
        // Seeds a single server without the sample inventory, so the list is far shorter than its
        // viewport.
        WindowFixture window([](ModelContext *context) {
            auto *server = new Server;
            server->setName(QStringLiteral("唯一一台"));
            server->setHost(QStringLiteral("192.0.2.1"));
            context->insert(server);
        });
        QVERIFY(window.show());
        QQuickItem *list = window.findVisible(QStringLiteral("serverList"));
        QVERIFY(list);
        QQuickItem *bar = list->findChild<QQuickItem *>(QStringLiteral("serverListScrollBar"));
        QVERIFY(bar);
        // The scroll bar exists, but it must stay hidden while everything fits.
        QVERIFY(!bar->isVisible());
    }
};

// Generates the main function that runs every private slot of TestWindowLayout.
QTEST_MAIN(TestWindowLayout)
#include "tst_windowlayout.moc"
