/*
 * Drives the real main window through a WindowFixture with clicks and keys, then checks both the
 * store's state and the QML items it finds by object name. Each test builds its own fixture and
 * may pass a function that seeds the ModelContext. It shows the window, acts, and then asserts;
 * most tests end by requiring that the QML engine logged no warnings. The private helpers walk the
 * item tree, put the focus where a person's clicks would leave it, and judge saved pictures by
 * pixel colour and contrast. The data-driven tests pair a `_data` slot that adds rows with a test
 * that fetches the same columns.
 */
#include "SampleInventory.h"
#include "WindowFixture.h"
#include "models/Server.h"

#include <QtQml/qqmlextensionplugin.h>

// Imports the plugin's static registration so the window's QML can import its module when it
// loads.
Q_IMPORT_QML_PLUGIN(TidewickPlugin)

// The real main window over a store file, driven by keys and the mouse as a person would.
class TestMainWindow : public QObject {
    Q_OBJECT

private:
    // Seed passed to most fixtures: fills the context with the sample inventory and nothing more.
    static void sample(ModelContext *context) { SampleInventory::populate(context); }

    static QString text(WindowFixture &window, const QString &objectName)
    {
        // The lookup may return null when no visible item has that name.
        QQuickItem *item = window.findVisible(objectName);
        // An absent item yields an empty string, so a comparison against it fails with a readable
        // diff instead of dereferencing null.
        return item ? item->property("text").toString() : QString();
    }

    static void checkNoWarnings(const WindowFixture &window)
    {
        // QVERIFY reports only the failed expression, so each warning's text is printed first or
        // the cause would be lost.
        for (const QQmlError &warning : window.warnings())
            qWarning().noquote() << warning.toString();
        QVERIFY(window.warnings().isEmpty());
    }

    // The sample, with notes on its first server, which answers on this machine only (a closed
    // port: the terminal's ssh gives up at once).
    static void sampleWithNotes(ModelContext *context)
    {
        SampleInventory::populate(context);
        // Looks the server up by exact name; the sample is expected to contain it, because
        // `first()` is taken without a check.
        auto servers =
            context->fetch<Server>({Predicate::equals("name", QStringLiteral("上海-订单数据库-主")), {}, 1});
        Server *server = servers->first();
        // The notes are Markdown with a heading, bold text and a code span. notesText needs them
        // to be rendered as at least one text block.
        server->setNotes(
            QStringLiteral("# 订单主库\n\n能不能重启：**不能**，先切从库。\n\n日志在 `/var/log/mysql`。"));
        server->setHost(QStringLiteral("127.0.0.1"));
        server->setPort(1);
        (void)context->save();
    }

    // Depth-first, pre-order: each child comes before its own subtree. Hidden items are included,
    // so callers filter on visibility themselves.
    static QList<QQuickItem *> descendants(QQuickItem *root)
    {
        QList<QQuickItem *> all;
        for (QQuickItem *child : root->childItems())
            all << child << descendants(child);
        return all;
    }

    // The list's row of a server, once the list has built it.
    static QQuickItem *rowOf(WindowFixture &window, const Server *server)
    {
        // Walks every item under the visible server list, including nested content items, rather
        // than asking the view for a delegate.
        for (QQuickItem *item : descendants(window.findVisible(QStringLiteral("serverList")))) {
            // Rows expose their model object as the `server` property, matched by pointer
            // identity. Hidden items are skipped so a stale item still holding that server is not
            // returned.
            if (item->isVisible() && item->property("server").value<QObject *>() == server)
                return item;
        }
        return nullptr;
    }

    // The first text block of the notes.
    static QQuickItem *notesText(WindowFixture &window)
    {
        // While the notes are not visible this returns null, which lets callers poll it with
        // QTRY_VERIFY until the detail has built them.
        QQuickItem *notes = window.findVisible(QStringLiteral("notes"));
        for (QQuickItem *item : notes ? descendants(notes) : QList<QQuickItem *>()) {
            // Matches by class name, so the first QQuickTextEdit in pre-order wins, even one
            // nested in a block below the first.
            if (item->inherits("QQuickTextEdit"))
                return item;
        }
        return nullptr;
    }

    // Converts an item-local point to integer window coordinates, which the QTest mouse functions
    // take; toPoint rounds each coordinate.
    static QPoint inScene(QQuickItem *item, QPointF point) { return item->mapToScene(point).toPoint(); }

    // Puts the keyboard focus where a person's clicks would leave it.
    static void startAt(WindowFixture &window, const QString &start)
    {
        // Each string matches a row of the data tables; any other start, such as "window", leaves
        // the focus where showing the window put it.
        if (start == u"notes click") {
            window.click(notesText(window));
        } else if (start == u"notes selection") {
            // Drags across the vertical middle of the text from 2 px in to at most 120 px. With a
            // width of 300, `to` is at x = 120; with a width of 80 it stops at the right edge, x =
            // 80.
            QQuickItem *text = notesText(window);
            QVERIFY(text);
            const QPoint from = inScene(text, {2, text->height() / 2});
            const QPoint to = inScene(text, {std::min(text->width(), qreal(120)), text->height() / 2});
            QTest::mousePress(window.window(), Qt::LeftButton, Qt::NoModifier, from);
            QTest::mouseMove(window.window(), to);
            QTest::mouseRelease(window.window(), Qt::LeftButton, Qt::NoModifier, to);
            // Requires a real selection, so the "notes selection" rows cannot silently degrade
            // into a plain click.
            QVERIFY(!text->property("selectedText").toString().isEmpty());
        } else if (start == u"list row") {
            // Clicks the row of whichever server the store has selected; rowOf returns null if
            // that row is not built.
            window.click(rowOf(window, window.store()->selectedServer()));
        } else if (start == u"search field") {
            window.click(window.findVisible(QStringLiteral("searchField")));
        }
    }

    // The items that lay out exactly `text`, shown and at least partly inside the window.
    static QList<QQuickItem *> shownTexts(WindowFixture &window, const QString &text)
    {
        QList<QQuickItem *> found;
        // Window bounds in logical pixels from the origin, the same space as mapRectToScene.
        const QRectF bounds(QPointF(0, 0), window.window()->size());
        for (QQuickItem *item : descendants(window.window()->contentItem())) {
            // Only QQuickText items count, so text in editable QQuickTextEdit items such as the
            // notes is never matched here.
            if (!item->inherits("QQuickText") || item->property("text").toString() != text)
                continue;
            // An item counts as shown only if it and every ancestor are visible and have opacity
            // above zero; one fully transparent parent hides the whole subtree.
            bool shown = item->opacity() > 0;
            for (QQuickItem *up = item; shown && up; up = up->parentItem())
                shown = up->isVisible() && up->opacity() > 0;
            const QRectF place = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            // Partial overlap is enough: in an 800-high window, an item at scene y = 790 with
            // height 20 still counts.
            if (shown && place.intersects(bounds))
                found << item;
        }
        return found;
    }

    static QRect inPicture(QQuickItem *item, const QImage &picture)
    {
        // Scene rectangle in logical pixels, before scaling to the picture.
        const QRectF place = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        const qreal scale = picture.devicePixelRatio();
        // Scales by the picture's device pixel ratio and rounds outward to whole pixels. At ratio
        // 2, an item at (10, 20) sized 100×16 becomes (20, 40) sized 200×32. The result is clipped
        // to the picture so the pixel loops never read outside it.
        return QRectF(place.topLeft() * scale, place.size() * scale).toAlignedRect() & picture.rect();
    }

    static bool near(QColor a, QColor b)
    {
        // Each RGB channel may differ by at most 12 of 255, and alpha is ignored. (100,150,200) is
        // near (110,140,212), but not (100,150,213).
        return std::abs(a.red() - b.red()) <= 12 && std::abs(a.green() - b.green()) <= 12 &&
               std::abs(a.blue() - b.blue()) <= 12;
    }

    static bool holdsColour(const QImage &picture, const QRect &area, QColor colour)
    {
        // Stops at the first near pixel. An empty area (left > right or top > bottom) makes no
        // iterations and returns false.
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if (near(picture.pixelColor(x, y), colour))
                    return true;
            }
        }
        return false;
    }

    // Text is drawn where it is laid out: its place holds a dark and a light pixel far apart.
    static bool holdsInk(const QImage &picture, const QRect &area)
    {
        // The bounds start reversed, so an empty area gives 0 − 255 = −255 and counts as no ink.
        int darkest = 255;
        int lightest = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const int lightness = picture.pixelColor(x, y).lightness();
                darkest = std::min(darkest, lightness);
                lightest = std::max(lightest, lightness);
            }
        }
        // HSL lightness runs 0–255. Dark text at 30 on a background at 240 gives 210 and passes; a
        // flat area gives 0 and fails.
        return lightest - darkest > 80;
    }

    // A picture a person can use: the appearance's own background, every text in `texts` shown
    // and drawn, and every group's colour in its row.
    static void checkPicture(WindowFixture &window, const QString &path, const QString &appearance,
                             const QStringList &texts)
    {
        // WindowFixture::grab returns the saved file's path; an empty path means it saved nothing.
        QVERIFY2(!path.isEmpty(), "the picture was not saved");
        const QImage picture(path);
        QVERIFY(!picture.isNull());
        // Samples a pixel 4 in from the bottom-right corner as the window's background, on the
        // assumption that no content is drawn there.
        const QColor background = picture.pixelColor(picture.width() - 4, picture.height() - 4);
        // Dark windows need background lightness below 80, light ones above 200; the failure
        // message is the colour's hex name.
        if (appearance == u"dark")
            QVERIFY2(background.lightness() < 80, qPrintable(background.name()));
        else
            QVERIFY2(background.lightness() > 200, qPrintable(background.name()));
        for (const QString &text : texts) {
            const QList<QQuickItem *> items = shownTexts(window, text);
            QVERIFY2(!items.isEmpty(), qPrintable(text + QStringLiteral(" is not shown")));
            // Only the first matching item is checked for ink, so a duplicate copy of the same
            // text elsewhere does not need to be drawn.
            QVERIFY2(holdsInk(picture, inPicture(items.first(), picture)),
                     qPrintable(text + QStringLiteral(" is not drawn")));
        }
        // Every visible group row must contain its own `tintColor` somewhere within its area, to
        // the tolerance of `near`.
        for (QQuickItem *item : descendants(window.window()->contentItem())) {
            if (!item->objectName().startsWith(u"groupRow:") || !item->isVisible())
                continue;
            const QColor tint = item->property("tintColor").value<QColor>();
            QVERIFY2(holdsColour(picture, inPicture(item, picture), tint),
                     qPrintable(item->objectName() + QStringLiteral(" lacks its colour ") + tint.name()));
        }
    }

    static QStringList namesOf(const QList<Server *> &servers, qsizetype count)
    {
        QStringList names;
        // QList::first(n) needs n ≤ size, so the count is clamped: asking for 4 of a 2-server list
        // yields both names.
        for (Server *server : servers.first(std::min(count, servers.size())))
            names << server->name();
        return names;
    }

    static QQuickWindow *settingsWindow()
    {
        // The settings window is a separate top-level window, so it is found among the
        // application's windows by object name, not in the main item tree.
        for (QWindow *candidate : QGuiApplication::topLevelWindows()) {
            if (candidate->objectName() == u"settings" && candidate->isVisible())
                return qobject_cast<QQuickWindow *>(candidate);
        }
        return nullptr;
    }

private slots:
    // With no seed the store starts empty, so it must create its built-in groups and show the
    // empty-list state.
    void firstLaunchShowsTheBuiltInGroupsAndEmptyStates()
    {
        WindowFixture window;
        QVERIFY(window.show());
        QCOMPARE(window.window()->objectName(), QStringLiteral("main"));
        QCOMPARE(window.window()->size(), QSize(1200, 800));
        QCOMPARE(window.window()->minimumSize(), QSize(940, 620));
        // The window draws its own frame; the check is on the flag bit only.
        QVERIFY(window.window()->flags() & Qt::FramelessWindowHint);
        // QTRY_ macros process events and retry until they pass or time out, so asynchronous
        // bootstrap and QML updates get time to land.
        QTRY_VERIFY(window.store()->didBootstrap());
        QTRY_VERIFY(window.findVisible(QStringLiteral("groupRow:基础设施")));
        QCOMPARE(text(window, QStringLiteral("emptyTitle")), QStringLiteral("还没有服务器"));
        QCOMPARE(text(window, QStringLiteral("emptyAction")), QStringLiteral("新增服务器"));
        // Nothing exists to be ungrouped or tagged yet, so the ungrouped row and the tag flow stay
        // hidden.
        QVERIFY(!window.findVisible(QStringLiteral("ungroupedRow")));
        QVERIFY(!window.findVisible(QStringLiteral("tagFlow")));
        // The empty state's action is expected to present the editor for a new server.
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
        // The store's search text is checked at once, while the rendered count is polled because
        // the list and its label update later.
        QCOMPARE(window.store()->searchText(), QStringLiteral("订单"));
        // Two sample servers match the query; with the search cleared, the full sample shows 9.
        QTRY_COMPARE(text(window, QStringLiteral("listCount")), QStringLiteral("2"));
        // The hint is expected to hide while there is search text and to return once the text is
        // cleared.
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
        // Ctrl+Shift+K opens the palette too, and the terminal stays open beneath it.
        window.key(Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(window.store()->isPalettePresented());
        QTRY_VERIFY(window.findVisible(QStringLiteral("terminalPane")));
        // One Escape closes only the topmost layer: the palette goes and the terminal server stays
        // set.
        window.key(Qt::Key_Escape);
        QVERIFY(!window.store()->isPalettePresented());
        QCOMPARE(window.store()->terminalServer(), server);
        window.key(Qt::Key_Escape);
        QVERIFY(!window.store()->terminalServer());
        QTRY_VERIFY(!window.findVisible(QStringLiteral("terminalPane")));
        // A third Escape with nothing open must still produce no QML warning; the final check
        // covers that.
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
        // The sample starts with all servers chosen.
        QTRY_COMPARE(text(window, QStringLiteral("listTitle")), QStringLiteral("全部服务器"));

        // Choosing a group replaces the title and count. The test then expects 2 servers in that
        // group and 1 ungrouped.
        window.click(window.findVisible(QStringLiteral("groupRow:测试环境")));
        QTRY_COMPARE(text(window, QStringLiteral("listTitle")), QStringLiteral("测试环境"));
        QTRY_COMPARE(text(window, QStringLiteral("listCount")), QStringLiteral("2"));

        window.click(window.findVisible(QStringLiteral("ungroupedRow")));
        QTRY_COMPARE(text(window, QStringLiteral("listTitle")), QStringLiteral("未分组"));
        QTRY_COMPARE(text(window, QStringLiteral("listCount")), QStringLiteral("1"));

        QQuickItem *flow = window.findVisible(QStringLiteral("tagFlow"));
        QVERIFY(flow);
        QQuickItem *databaseChip = nullptr;
        // Chips are matched by their `name` property. If none matches, the chip stays null and the
        // click below gets null.
        for (QQuickItem *chip : flow->childItems()) {
            if (chip->property("name").toString() == u"数据库")
                databaseChip = chip;
        }
        window.click(databaseChip);
        QTRY_COMPARE(text(window, QStringLiteral("listTitle")), QStringLiteral("标签 · 数据库"));
        QTRY_COMPARE(text(window, QStringLiteral("listCount")), QStringLiteral("2"));

        // Returns to all servers first, so the quick filters apply to the whole sample; both
        // "online" and "recent" then expect 5.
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
        // A single server that has never been probed, so the "online" filter finds nothing and
        // shows the probe hint.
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
        // Saves a picture for a person to inspect; unlike the later picture tests, nothing checks
        // its pixels.
        window.grab(QStringLiteral("main-online-nothing-light"));
        // In this state the empty action resets the quick filter to all, bringing back the single
        // server.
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
        // The name is typed with spaces on both sides; the toast, title and row name expect it
        // trimmed.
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
        // Ctrl+A selects the prefilled name, so the typed text replaces it instead of being
        // appended.
        window.key(Qt::Key_A, Qt::ControlModifier);
        window.type(QStringLiteral("工具"));
        window.click(window.findVisible(QStringLiteral("alertConfirm")));
        QTRY_COMPARE(window.store()->toast().value_or(QString()), QStringLiteral("已重命名为「工具」"));
        QTRY_COMPARE(text(window, QStringLiteral("listTitle")), QStringLiteral("工具"));

        // Deleting the chosen group returns to all servers.
        window.click(window.findVisible(QStringLiteral("groupRow:工具")), Qt::RightButton);
        QTRY_VERIFY(window.findVisible(QStringLiteral("deleteGroupItem")));
        window.click(window.findVisible(QStringLiteral("deleteGroupItem")));
        // Waits until the confirm button carries the delete label, which proves the delete alert
        // rather than the rename one is showing.
        QTRY_COMPARE(text(window, QStringLiteral("alertConfirm")), QStringLiteral("删除"));
        window.grab(QStringLiteral("main-alert-delete-group-light"));
        window.click(window.findVisible(QStringLiteral("alertConfirm")));
        QTRY_COMPARE(window.store()->toast().value_or(QString()),
                     QStringLiteral("已删除分组 · 0 台服务器移至未分组"));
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
        // Escape must dismiss the SSH import sheet and clear its presented flag in the store.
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
        // Arrow keys walk the list only when it has the active focus, so focus is forced on it
        // before the keys are sent.
        list->forceActiveFocus();
        window.key(Qt::Key_Down);
        window.key(Qt::Key_Down);
        // The expected names pin down where the selection starts: two Downs land on the replica,
        // and one Up on the primary.
        QCOMPARE(window.store()->selectedServer()->name(), QStringLiteral("上海-订单数据库-从"));
        window.key(Qt::Key_Up);
        QCOMPARE(window.store()->selectedServer()->name(), QStringLiteral("上海-订单数据库-主"));
    }

    // Wherever the focus is after clicks in the window, the window's commands answer.
    void commandsAnswerWhereverTheFocusIs_data()
    {
        // Columns are fetched by name in the test below; their types must match what each row
        // streams in.
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("effect");
        struct Command {
            const char *name;
            Qt::Key key;
            const char *effect;
        };
        // Every command is sent with Ctrl alone; "Ctrl+Enter" uses Key_Return, the main Enter key.
        const Command commands[]{
            {"Ctrl+K", Qt::Key_K, "palette"},      {"Ctrl+N", Qt::Key_N, "new server"},
            {"Ctrl+E", Qt::Key_E, "edit server"},  {"Ctrl+Enter", Qt::Key_Return, "terminal"},
            {"Ctrl+,", Qt::Key_Comma, "settings"}, {"Ctrl+Q", Qt::Key_Q, "quit"}};
        // 4 starts × 6 commands give 24 rows, named like "notes selection, Ctrl+E".
        for (const char *start : {"window", "notes click", "notes selection", "list row"}) {
            for (const Command &command : commands)
                QTest::addRow("%s, %s", start, command.name)
                    << start << int(command.key) << int(Qt::ControlModifier) << command.effect;
        }
    }
    void commandsAnswerWhereverTheFocusIs()
    {
        QFETCH(QString, start);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, effect);
        // Uses the sample with notes so the notes starts have text to click and select.
        WindowFixture window(sampleWithNotes);
        QVERIFY(window.show());
        Server *server = window.store()->filteredServers().first();
        // Selecting a server gives the edit and terminal commands a target, and makes the detail
        // build the notes.
        window.store()->select(server);
        // The notes starts click inside the notes, so they must be built first.
        QTRY_VERIFY(notesText(window));
        startAt(window, start);
        // The spy is attached before the key is sent, so a quit emitted synchronously is still
        // counted.
        QSignalSpy quit(qmlEngine(window.window()), &QQmlEngine::quit);

        window.key(key, Qt::KeyboardModifiers(modifiers));
        if (effect == u"palette") {
            QVERIFY(window.store()->isPalettePresented());
        } else if (effect == u"new server") {
            QVERIFY(window.store()->isEditorPresented());
            QVERIFY(!window.store()->editingServer());
        } else if (effect == u"edit server") {
            QVERIFY(window.store()->isEditorPresented());
            QCOMPARE(window.store()->editingServer(), server);
        } else if (effect == u"terminal") {
            // The terminal opens for the selected server; that server's closed local port ends its
            // ssh at once.
            QCOMPARE(window.store()->terminalServer(), server);
        } else if (effect == u"settings") {
            QVERIFY(settingsWindow());
            // The settings window is closed so it does not stay open among the application's
            // windows.
            settingsWindow()->close();
        } else if (effect == u"quit") {
            QCOMPARE(quit.count(), 1);
        }
        checkNoWarnings(window);
    }

    // Plain Ctrl+W closes the terminal pane from anywhere but the terminal, which keeps it for
    // the shell.
    void ctrlWClosesThePaneOutsideTheTerminal_data()
    {
        // Each row names the start and whether plain Ctrl+W should close the pane from there.
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("closes");
        QTest::addRow("search field") << "search field" << true;
        QTest::addRow("list row") << "list row" << true;
        QTest::addRow("terminal") << "terminal" << false;
    }
    void ctrlWClosesThePaneOutsideTheTerminal()
    {
        QFETCH(QString, start);
        QFETCH(bool, closes);
        WindowFixture window(sampleWithNotes);
        QVERIFY(window.show());
        Server *server = window.store()->filteredServers().first();
        window.store()->select(server);
        // Opening the terminal programmatically is expected to move the focus into its view, which
        // the next lines wait for.
        window.store()->openTerminal(server);
        // The terminal takes the keys once its pane is open.
        QTRY_VERIFY(window.findVisible(QStringLiteral("terminalView")));
        QTRY_VERIFY(window.findVisible(QStringLiteral("terminalView"))->hasActiveFocus());
        if (start == u"terminal")
            window.click(window.findVisible(QStringLiteral("terminalView")));
        else
            startAt(window, start);
        QVERIFY(window.window()->activeFocusItem());
        // Proves each row starts where it claims: the focus is on the terminal view only in the
        // "terminal" row.
        QCOMPARE(window.window()->activeFocusItem()->objectName() == u"terminalView", start == u"terminal");
        window.key(Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(window.store()->terminalServer() == nullptr, closes);
        // Ctrl+Shift+W must close the pane from every start, the terminal included.
        window.key(Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(!window.store()->terminalServer());
    }

    void theListKeepsTheKeysAfterAClick()
    {
        WindowFixture window(sample);
        QVERIFY(window.show());
        const QList<Server *> servers = window.store()->filteredServers();
        QTRY_VERIFY(rowOf(window, servers.at(1)));
        // Clicks the second row, so both Up and Down have somewhere to go.
        window.click(rowOf(window, servers.at(1)));
        QCOMPARE(window.store()->selectedServer(), servers.at(1));
        QQuickItem *list = window.findVisible(QStringLiteral("serverList"));
        // A click on a row must leave the list itself holding the keys, not some other item.
        QVERIFY(list->hasActiveFocus());
        QTRY_VERIFY(rowOf(window, servers.at(1))->property("showsFocus").toBool());
        window.key(Qt::Key_Down);
        QCOMPARE(window.store()->selectedServer(), servers.at(2));
        window.key(Qt::Key_Up);
        window.key(Qt::Key_Up);
        QCOMPARE(window.store()->selectedServer(), servers.at(0));
        // Once the selection has moved on, the row that was clicked no longer shows the focus
        // indicator.
        QVERIFY(!rowOf(window, servers.at(1))->property("showsFocus").toBool());
    }

    // Tab reaches the list after a few stops, and from there the detail's card actions.
    void tabReachesTheListAndTheCardActions()
    {
        WindowFixture window(sample);
        QVERIFY(window.show());
        window.click(window.findVisible(QStringLiteral("searchField")));
        QQuickItem *list = window.findVisible(QStringLiteral("serverList"));
        // Up to 40 Tabs are tried so a broken chain fails with a message instead of looping
        // forever. Reaching the list is then required within 8.
        int tabs = 0;
        while (!list->hasActiveFocus() && tabs < 40) {
            window.key(Qt::Key_Tab);
            ++tabs;
        }
        QVERIFY2(list->hasActiveFocus(), "Tab never reaches the list");
        QVERIFY2(tabs <= 8, qPrintable(QStringLiteral("%1 Tabs to the list").arg(tabs)));

        for (const QString &action :
             {QStringLiteral("cardAction:作用与说明"), QStringLiteral("cardAction:最近连接")}) {
            QQuickItem *button = window.findVisible(action);
            QVERIFY(button);
            // Continues from wherever the focus already is, so the second card action must come
            // after the first in Tab order, within 20 more Tabs.
            for (int more = 0; !button->hasActiveFocus() && more < 20; ++more)
                window.key(Qt::Key_Tab);
            QVERIFY2(button->hasActiveFocus(), qPrintable(action));
        }
        // Space activates the focused "最近连接" card action; the test expects it to show the records
        // item.
        window.key(Qt::Key_Space);
        QTRY_VERIFY(window.findVisible(QStringLiteral("recordsDone")));
    }

    // Groups, tags and quick filters are one Tab stop each; the arrow keys go on from there.
    void theSidebarsChoicesAnswerTheArrowKeys()
    {
        WindowFixture window(sample);
        QVERIFY(window.show());
        const auto focused = [&] { return window.window()->activeFocusItem(); };
        // The focus is given with the Tab reason, as if reached by keyboard, so the sidebar's
        // keyboard handling applies.
        window.findVisible(QStringLiteral("allServersRow"))->forceActiveFocus(Qt::TabFocusReason);
        // Down both chooses the next group and moves the focus onto that group's row.
        window.key(Qt::Key_Down);
        QTRY_COMPARE(text(window, QStringLiteral("listTitle")), QStringLiteral("生产环境"));
        QCOMPARE(focused(), window.findVisible(QStringLiteral("groupRow:生产环境")));
        window.key(Qt::Key_Up);
        QTRY_COMPARE(text(window, QStringLiteral("listTitle")), QStringLiteral("全部服务器"));

        // Tab from the chosen group goes to the tags, the first one standing for all of them.
        window.key(Qt::Key_Tab);
        const QString firstTag = focused()->property("name").toString();
        QVERIFY(!firstTag.isEmpty());
        // Right moves the focus between tag chips without choosing one; the tag filter stays unset
        // until Space.
        window.key(Qt::Key_Right);
        const QString secondTag = focused()->property("name").toString();
        QVERIFY(!secondTag.isEmpty() && secondTag != firstTag);
        QCOMPARE(window.store()->tagFilter(), std::nullopt);
        window.key(Qt::Key_Space);
        QCOMPARE(window.store()->tagFilter(), std::optional<QString>(secondTag));

        // Then "检测全部" and the new-server button, then the quick filters, chosen with Left and Right.
        window.key(Qt::Key_Tab);
        QCOMPARE(focused()->objectName(), QStringLiteral("probeAllButton"));
        window.key(Qt::Key_Tab);
        QCOMPARE(focused()->objectName(), QStringLiteral("newServerButton"));
        window.key(Qt::Key_Tab);
        QCOMPARE(focused()->objectName(), QStringLiteral("quickFilter:all"));
        window.key(Qt::Key_Right);
        QCOMPARE(window.store()->quickFilter(), QuickFilter::online);
        QCOMPARE(focused()->objectName(), QStringLiteral("quickFilter:online"));
        window.key(Qt::Key_Tab);
        // One Tab leaves the quick filters and lands on the server list.
        QCOMPARE(focused()->objectName(), QStringLiteral("serverList"));
    }

    // Down from the highlighted row never hides it: Return opens what the person sees.
    void thePaletteKeepsItsHighlightInSight()
    {
        WindowFixture window(sample);
        QVERIFY(window.show());
        window.key(Qt::Key_K, Qt::ControlModifier);
        QTRY_VERIFY(window.findVisible(QStringLiteral("paletteField")));
        // The query "." is expected to match 8 results, so 7 Downs walk to the last one.
        window.type(QStringLiteral("."));
        QTRY_COMPARE(text(window, QStringLiteral("paletteCount")), QStringLiteral("8 个结果"));
        QQuickItem *results = window.findVisible(QStringLiteral("paletteResults"));
        QVERIFY(results);
        for (int step = 1; step <= 7; ++step) {
            window.key(Qt::Key_Down);
            // Lets the list's scrolling finish before the highlighted row's position is measured.
            QTRY_VERIFY(window.settle(30));
            QQuickItem *highlighted = nullptr;
            // The last visible highlighted item in pre-order is taken as the highlighted row.
            for (QQuickItem *item : descendants(results)) {
                if (item->isVisible() && item->property("highlighted").toBool())
                    highlighted = item;
            }
            QVERIFY2(highlighted, "the highlighted row is not built");
            // The row's rectangle in the results' own coordinates must lie within 0 … height, so
            // it is fully in sight.
            const QRectF shown = highlighted->mapRectToItem(
                results, QRectF(0, 0, highlighted->width(), highlighted->height()));
            QVERIFY2(shown.top() >= 0 && shown.bottom() <= results->height(),
                     qPrintable(QStringLiteral("after %1 Down the highlighted row is at %2..%3 of %4")
                                    .arg(step)
                                    .arg(shown.top())
                                    .arg(shown.bottom())
                                    .arg(results->height())));
        }
    }

    // The focus ring of the list and the palette's last row highlighted, for a person to look at.
    void focusPictures_data()
    {
        QTest::addColumn<QString>("appearance");
        QTest::addRow("light") << "light";
        QTest::addRow("dark") << "dark";
    }
    void focusPictures()
    {
        QFETCH(QString, appearance);
        WindowFixture window(sample, appearance);
        QVERIFY(window.show());
        // The second row is clicked so the focus ring is drawn on a row other than the first.
        Server *second = window.store()->filteredServers().at(1);
        QTRY_VERIFY(rowOf(window, second));
        window.click(rowOf(window, second));
        // A non-empty path means the picture was saved; its content is left for a person to judge.
        QVERIFY(!window.grab(QStringLiteral("main-list-focus-") + appearance).isEmpty());
        window.key(Qt::Key_K, Qt::ControlModifier);
        QTRY_VERIFY(window.findVisible(QStringLiteral("paletteField")));
        window.type(QStringLiteral("."));
        for (int step = 0; step < 7; ++step)
            window.key(Qt::Key_Down);
        QVERIFY(!window.grab(QStringLiteral("palette-highlight-") + appearance).isEmpty());
    }

    // The context menu of a group acts on the group without choosing it.
    void aGroupsMenuLeavesTheFiltersAlone()
    {
        WindowFixture window(sample);
        QVERIFY(window.show());
        // The tag filter is set through the store directly, and the title confirms it before the
        // group menu is used.
        window.store()->toggleTag(QStringLiteral("数据库"));
        QTRY_COMPARE(text(window, QStringLiteral("listTitle")), QStringLiteral("标签 · 数据库"));
        window.click(window.findVisible(QStringLiteral("groupRow:测试环境")), Qt::RightButton);
        QTRY_VERIFY(window.findVisible(QStringLiteral("renameGroupItem")));
        // The title is checked after each step: opening the menu, opening the rename alert, and
        // cancelling it must not choose the group.
        QCOMPARE(text(window, QStringLiteral("listTitle")), QStringLiteral("标签 · 数据库"));
        window.click(window.findVisible(QStringLiteral("renameGroupItem")));
        QTRY_VERIFY(window.findVisible(QStringLiteral("groupNameField")));
        QCOMPARE(text(window, QStringLiteral("listTitle")), QStringLiteral("标签 · 数据库"));
        window.key(Qt::Key_Escape);
        QTRY_VERIFY(!window.findVisible(QStringLiteral("groupNameField")));
        QCOMPARE(text(window, QStringLiteral("listTitle")), QStringLiteral("标签 · 数据库"));
        QCOMPARE(window.store()->tagFilter(), std::optional<QString>(QStringLiteral("数据库")));
    }

    // A destructive confirmation has no default button: Return does nothing, Escape cancels.
    void destructiveConfirmationsIgnoreReturn_data()
    {
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QString>("alert");
        // Each row names the item that opens the alert and the alert's object name.
        QTest::addRow("删除服务器") << "deleteButton"
                                    << "deleteConfirm";
        QTest::addRow("删除分组") << "deleteGroupItem"
                                  << "groupDeleteAlert";
    }
    void destructiveConfirmationsIgnoreReturn()
    {
        QFETCH(QString, opener);
        QFETCH(QString, alert);
        WindowFixture window(sample);
        QVERIFY(window.show());
        // The count is taken before anything happens, so a deletion would show up as a change.
        const int servers = window.store()->filteredServers().size();
        // The group delete item exists only inside the row's context menu, so the menu is opened
        // first.
        if (opener == u"deleteGroupItem") {
            window.click(window.findVisible(QStringLiteral("groupRow:测试环境")), Qt::RightButton);
            QTRY_VERIFY(window.findVisible(opener));
        }
        window.click(window.findVisible(opener));
        const auto shown = [&] {
            // Searches the whole object tree by name and reads `visible` as a property, so it
            // works for any QObject that has one.
            const QObject *found = window.window()->findChild<QObject *>(alert);
            return found && found->property("visible").toBool();
        };
        QTRY_VERIFY(shown());
        window.key(Qt::Key_Return);
        // Both Return and keypad Enter are sent, since either could trigger a default button.
        window.key(Qt::Key_Enter);
        // Lets any delayed handling of the keys run before the alert and the data are checked
        // again.
        QVERIFY(window.settle());
        QVERIFY(shown());
        QCOMPARE(window.store()->filteredServers().size(), servers);
        QVERIFY(window.findVisible(QStringLiteral("groupRow:测试环境")));
        // Escape must cancel and close the alert while still leaving the servers and the group in
        // place.
        window.key(Qt::Key_Escape);
        QTRY_VERIFY(!shown());
        QCOMPARE(window.store()->filteredServers().size(), servers);
        QVERIFY(window.findVisible(QStringLiteral("groupRow:测试环境")));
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
            // The third server is selected so the detail's title is a name that the list's first
            // rows do not already supply.
            Server *shown = window.store()->filteredServers().at(2);
            window.store()->select(shown);
            // The list's first rows (the rest lie below its fold) and the detail's title.
            checkPicture(window, window.grab(QStringLiteral("main-sample-") + appearance), appearance,
                         namesOf(window.store()->filteredServers(), 4)
                             << shown->name() << QStringLiteral("全部服务器"));
            // A tag filter and a toast change both the list and the overlay before the second
            // picture is taken.
            window.store()->toggleTag(QStringLiteral("数据库"));
            window.store()->showToast(QStringLiteral("已复制 ssh 命令"));
            checkPicture(window, window.grab(QStringLiteral("main-tag-") + appearance), appearance,
                         namesOf(window.store()->filteredServers(), 2) << QStringLiteral("已复制 ssh 命令"));
        }
        {
            // An empty seed gives the first-launch state, with only the built-in groups.
            WindowFixture window({}, appearance);
            QVERIFY(window.show());
            checkPicture(
                window, window.grab(QStringLiteral("main-first-launch-") + appearance), appearance,
                {QStringLiteral("还没有服务器"), QStringLiteral("生产环境"), QStringLiteral("基础设施")});
        }
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
