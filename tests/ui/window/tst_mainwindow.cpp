#include "SampleInventory.h"
#include "WindowFixture.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(TidewickPlugin)

// The real main window over a store file, driven by keys and the mouse as a person would.
class TestMainWindow : public QObject {
    Q_OBJECT

private:
    static void sample(ModelContext *context) { SampleInventory::populate(context); }

    static QString text(WindowFixture &window, const QString &objectName)
    {
        QQuickItem *item = window.findVisible(objectName);
        return item ? item->property("text").toString() : QString();
    }

    static void checkNoWarnings(const WindowFixture &window)
    {
        for (const QQmlError &warning : window.warnings())
            qWarning().noquote() << warning.toString();
        QVERIFY(window.warnings().isEmpty());
    }

private slots:
    void firstLaunchShowsTheBuiltInGroupsAndEmptyStates()
    {
        WindowFixture window;
        QVERIFY(window.show());
        QCOMPARE(window.window()->objectName(), QStringLiteral("main"));
        QCOMPARE(window.window()->size(), QSize(1200, 800));
        QCOMPARE(window.window()->minimumSize(), QSize(940, 620));
        QVERIFY(window.window()->flags() & Qt::FramelessWindowHint);
        QTRY_VERIFY(window.store()->didBootstrap());
        QTRY_VERIFY(window.findVisible(QStringLiteral("groupRow:基础设施")));
        QCOMPARE(text(window, QStringLiteral("emptyTitle")), QStringLiteral("还没有服务器"));
        QCOMPARE(text(window, QStringLiteral("emptyAction")), QStringLiteral("新增服务器"));
        QVERIFY(!window.findVisible(QStringLiteral("ungroupedRow")));
        QVERIFY(!window.findVisible(QStringLiteral("tagFlow")));
        window.click(window.findVisible(QStringLiteral("emptyAction")));
        QTRY_VERIFY(window.store()->isEditorPresented());
        checkNoWarnings(window);
    }

    void searchNarrowsAndTheClearButtonBringsAllBack()
    {
        WindowFixture window(sample);
        QVERIFY(window.show());
        window.click(window.findVisible(QStringLiteral("searchField")));
        window.type(QStringLiteral("订单"));
        QCOMPARE(window.store()->searchText(), QStringLiteral("订单"));
        QTRY_COMPARE(text(window, QStringLiteral("listCount")), QStringLiteral("2"));
        QVERIFY(!window.findVisible(QStringLiteral("searchHint")));

        window.click(window.findVisible(QStringLiteral("clearSearchButton")));
        QCOMPARE(window.store()->searchText(), QString());
        QTRY_COMPARE(text(window, QStringLiteral("listCount")), QStringLiteral("9"));
        QTRY_VERIFY(window.findVisible(QStringLiteral("searchHint")));
        checkNoWarnings(window);
    }

    void keysOpenAndCloseInOrder()
    {
        WindowFixture window(sample);
        QVERIFY(window.show());
        // Ctrl+K toggles the palette; Ctrl+N opens the editor.
        window.key(Qt::Key_K, Qt::ControlModifier);
        QVERIFY(window.store()->isPalettePresented());
        QTRY_VERIFY(window.findVisible(QStringLiteral("commandPalette")));
        window.key(Qt::Key_K, Qt::ControlModifier);
        QVERIFY(!window.store()->isPalettePresented());

        // Escape closes the palette first and the terminal second, then does nothing.
        Server *server = window.store()->filteredServers().first();
        window.store()->openTerminal(server);
        window.key(Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(window.store()->isPalettePresented());
        QTRY_VERIFY(window.findVisible(QStringLiteral("terminalPane")));
        window.key(Qt::Key_Escape);
        QVERIFY(!window.store()->isPalettePresented());
        QCOMPARE(window.store()->terminalServer(), server);
        window.key(Qt::Key_Escape);
        QVERIFY(!window.store()->terminalServer());
        QTRY_VERIFY(!window.findVisible(QStringLiteral("terminalPane")));
        window.key(Qt::Key_Escape);

        window.key(Qt::Key_N, Qt::ControlModifier);
        QVERIFY(window.store()->isEditorPresented());
        QVERIFY(!window.store()->editingServer());
        QTRY_VERIFY(window.findVisible(QStringLiteral("serverEditor")));
        // While a sheet is up, the window's commands wait.
        window.key(Qt::Key_K, Qt::ControlModifier);
        QVERIFY(!window.store()->isPalettePresented());
        checkNoWarnings(window);
    }

    void groupsTagsAndQuickFiltersChangeTheList()
    {
        WindowFixture window(sample);
        QVERIFY(window.show());
        QTRY_COMPARE(text(window, QStringLiteral("listTitle")), QStringLiteral("全部服务器"));

        window.click(window.findVisible(QStringLiteral("groupRow:测试环境")));
        QTRY_COMPARE(text(window, QStringLiteral("listTitle")), QStringLiteral("测试环境"));
        QTRY_COMPARE(text(window, QStringLiteral("listCount")), QStringLiteral("2"));

        window.click(window.findVisible(QStringLiteral("ungroupedRow")));
        QTRY_COMPARE(text(window, QStringLiteral("listTitle")), QStringLiteral("未分组"));
        QTRY_COMPARE(text(window, QStringLiteral("listCount")), QStringLiteral("1"));

        QQuickItem *flow = window.findVisible(QStringLiteral("tagFlow"));
        QVERIFY(flow);
        QQuickItem *databaseChip = nullptr;
        for (QQuickItem *chip : flow->childItems()) {
            if (chip->property("name").toString() == u"数据库")
                databaseChip = chip;
        }
        window.click(databaseChip);
        QTRY_COMPARE(text(window, QStringLiteral("listTitle")), QStringLiteral("标签 · 数据库"));
        QTRY_COMPARE(text(window, QStringLiteral("listCount")), QStringLiteral("2"));

        window.click(window.findVisible(QStringLiteral("allServersRow")));
        window.click(window.findVisible(QStringLiteral("quickFilter:online")));
        QCOMPARE(window.store()->quickFilter(), QuickFilter::online);
        QTRY_COMPARE(text(window, QStringLiteral("listCount")), QStringLiteral("5"));
        window.click(window.findVisible(QStringLiteral("quickFilter:recent")));
        QTRY_COMPARE(text(window, QStringLiteral("listCount")), QStringLiteral("5"));
        checkNoWarnings(window);
    }

    void nothingOnlineShowsTheProbeHint()
    {
        WindowFixture window([](ModelContext *context) {
            auto *server = new Server;
            server->setName(QStringLiteral("未检测"));
            server->setHost(QStringLiteral("192.0.2.1"));
            server->setCreatedAt(QDateTime::currentDateTimeUtc());
            context->insert(server);
        });
        QVERIFY(window.show());
        window.click(window.findVisible(QStringLiteral("quickFilter:online")));
        QTRY_COMPARE(text(window, QStringLiteral("emptyTitle")), QStringLiteral("还没有在线探活结果"));
        QVERIFY(window.findVisible(QStringLiteral("probeHint")));
        window.grab(QStringLiteral("main-online-nothing-light"));
        window.click(window.findVisible(QStringLiteral("emptyAction")));
        QCOMPARE(window.store()->quickFilter(), QuickFilter::all);
        QTRY_COMPARE(text(window, QStringLiteral("listCount")), QStringLiteral("1"));
    }

    void groupsAreCreatedRenamedAndDeletedThroughTheAlerts()
    {
        WindowFixture window(sample);
        QVERIFY(window.show());

        window.click(window.findVisible(QStringLiteral("newGroupButton")));
        QTRY_VERIFY(window.findVisible(QStringLiteral("groupNameField")));
        window.grab(QStringLiteral("main-alert-new-group-light"));
        window.type(QStringLiteral("  运维工具  "));
        window.key(Qt::Key_Return);
        QTRY_COMPARE(window.store()->toast().value_or(QString()), QStringLiteral("已创建分组「运维工具」"));
        QTRY_COMPARE(text(window, QStringLiteral("listTitle")), QStringLiteral("运维工具"));
        QTRY_VERIFY(window.findVisible(QStringLiteral("groupRow:运维工具")));

        // Rename through the row's context menu.
        window.click(window.findVisible(QStringLiteral("groupRow:运维工具")), Qt::RightButton);
        QTRY_VERIFY(window.findVisible(QStringLiteral("renameGroupItem")));
        window.click(window.findVisible(QStringLiteral("renameGroupItem")));
        QTRY_VERIFY(window.findVisible(QStringLiteral("groupNameField")));
        window.key(Qt::Key_A, Qt::ControlModifier);
        window.type(QStringLiteral("工具"));
        window.click(window.findVisible(QStringLiteral("alertConfirm")));
        QTRY_COMPARE(window.store()->toast().value_or(QString()), QStringLiteral("已重命名为「工具」"));
        QTRY_COMPARE(text(window, QStringLiteral("listTitle")), QStringLiteral("工具"));

        // Deleting the chosen group returns to all servers.
        window.click(window.findVisible(QStringLiteral("groupRow:工具")), Qt::RightButton);
        QTRY_VERIFY(window.findVisible(QStringLiteral("deleteGroupItem")));
        window.click(window.findVisible(QStringLiteral("deleteGroupItem")));
        QTRY_COMPARE(text(window, QStringLiteral("alertConfirm")), QStringLiteral("删除"));
        window.grab(QStringLiteral("main-alert-delete-group-light"));
        window.click(window.findVisible(QStringLiteral("alertConfirm")));
        QTRY_COMPARE(window.store()->toast().value_or(QString()), QStringLiteral("已删除分组 · 0 台服务器移至未分组"));
        QTRY_COMPARE(text(window, QStringLiteral("listTitle")), QStringLiteral("全部服务器"));
        QVERIFY(!window.findVisible(QStringLiteral("groupRow:工具")));
        QTRY_VERIFY(window.findVisible(QStringLiteral("toast")));
        checkNoWarnings(window);
    }

    void thePrimaryMenuReachesTheCommands()
    {
        WindowFixture window(sample);
        QVERIFY(window.show());
        window.click(window.findVisible(QStringLiteral("primaryMenuButton")));
        QTRY_VERIFY(window.findVisible(QStringLiteral("importSSHConfigCommand")));
        window.grab(QStringLiteral("main-primary-menu-light"));
        window.click(window.findVisible(QStringLiteral("importSSHConfigCommand")));
        QTRY_VERIFY(window.store()->isSSHImportPresented());
        QTRY_VERIFY(window.findVisible(QStringLiteral("sshImportSheet")));
        window.key(Qt::Key_Escape);
        QTRY_VERIFY(!window.store()->isSSHImportPresented());

        window.click(window.findVisible(QStringLiteral("primaryMenuButton")));
        QTRY_VERIFY(window.findVisible(QStringLiteral("searchCommand")));
        window.click(window.findVisible(QStringLiteral("searchCommand")));
        QTRY_VERIFY(window.store()->isPalettePresented());
        checkNoWarnings(window);
    }

    void upAndDownWalkTheList()
    {
        WindowFixture window(sample);
        QVERIFY(window.show());
        QQuickItem *list = window.findVisible(QStringLiteral("serverList"));
        QVERIFY(list);
        list->forceActiveFocus();
        window.key(Qt::Key_Down);
        window.key(Qt::Key_Down);
        QCOMPARE(window.store()->selectedServer()->name(), QStringLiteral("上海-订单数据库-从"));
        window.key(Qt::Key_Up);
        QCOMPARE(window.store()->selectedServer()->name(), QStringLiteral("上海-订单数据库-主"));
    }

    // The pictures for people: the sample inventory and the first launch, light and dark.
    void picturesForPeople_data()
    {
        QTest::addColumn<QString>("appearance");
        QTest::addRow("light") << "light";
        QTest::addRow("dark") << "dark";
    }
    void picturesForPeople()
    {
        QFETCH(QString, appearance);
        {
            WindowFixture window(sample, appearance);
            QVERIFY(window.show());
            window.store()->select(window.store()->filteredServers().at(2));
            QVERIFY(!window.grab(QStringLiteral("main-sample-") + appearance).isEmpty());
            window.store()->toggleTag(QStringLiteral("数据库"));
            window.store()->showToast(QStringLiteral("已复制 ssh 命令"));
            QVERIFY(!window.grab(QStringLiteral("main-tag-") + appearance).isEmpty());
        }
        {
            WindowFixture window({}, appearance);
            QVERIFY(window.show());
            QVERIFY(!window.grab(QStringLiteral("main-first-launch-") + appearance).isEmpty());
        }
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
