/*
 * Drives the real window's server editor sheet with synthetic keys and clicks over the sample
 * inventory. It checks focus order, alerts, footer messages and what the store holds after a save
 * or a discard. Each test builds its own WindowFixture, so no state carries from one test to the
 * next. Tests with a _data twin reuse appearances_data to run once in light and once in dark, and
 * name their screenshots after it. Waits on the sheet or a popup use QTRY_ so QML bindings and
 * animations can finish. checkNoWarnings fails a test on any QML warning the fixture collected.
 */
#include "SampleInventory.h"
#include "WindowFixture.h"
#include "ui/editor/ServerForm.h"

#include <QAccessible>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(TidewickPlugin)

// The server editor sheet in the real window, driven from the keyboard.
class TestServerEditor : public QObject {
    Q_OBJECT

    static void sample(ModelContext *context) { SampleInventory::populate(context); }

    // Gives an empty string when no visible item has that objectName, so a hidden field and an
    // empty field compare the same.
    static QString text(WindowFixture &window, const QString &objectName)
    {
        QQuickItem *item = window.findVisible(objectName);
        return item ? item->property("text").toString() : QString();
    }

    // Each warning is printed before the check so the log shows which ones fired. QVERIFY in a
    // helper returns only from the helper, so the calling test carries on after a failure.
    static void checkNoWarnings(const WindowFixture &window)
    {
        for (const QQmlError &warning : window.warnings())
            qWarning().noquote() << warning.toString();
        QVERIFY(window.warnings().isEmpty());
    }

    // Whether the popup (an alert, the calendar) of that objectName is on screen.
    static bool shown(WindowFixture &window, const char *popup)
    {
        // Popups are looked up as QObjects on the window and judged by their visible property, so
        // one that exists but is closed reads as not shown.
        const QObject *found = window.window()->findChild<QObject *>(QString::fromLatin1(popup));
        return found && found->property("visible").toBool();
    }

    // The data tag, "light" or "dark", chooses the fixture's appearance and suffixes each
    // screenshot name.
    static QString appearance() { return QString::fromLatin1(QTest::currentDataTag()); }

private slots:
    // The column is there only because a data table needs one; what matters is each row's tag.
    void appearances_data()
    {
        QTest::addColumn<int>("unused");
        QTest::newRow("light") << 0;
        QTest::newRow("dark") << 0;
    }

    void addsAServerFromTheKeyboard_data() { appearances_data(); }
    void addsAServerFromTheKeyboard()
    {
        WindowFixture window(sample, appearance());
        QVERIFY(window.show());
        // Ctrl+N opens the sheet for a new server. Typing must wait until the name field has
        // focus, or the keys land elsewhere.
        window.key(Qt::Key_N, Qt::ControlModifier);
        QTRY_VERIFY(window.findVisible(QStringLiteral("nameField")));
        // The first wait is for the field to exist: findVisible gives null until the sheet shows,
        // and this line would dereference it.
        QTRY_VERIFY(window.findVisible(QStringLiteral("nameField"))->hasActiveFocus());
        QCOMPARE(text(window, QStringLiteral("editorTitle")), QStringLiteral("新增服务器"));
        QVERIFY(!window.grab("editor-new-" + appearance()).isEmpty());

        window.click(window.findVisible(QStringLiteral("hostField")));
        window.type(QStringLiteral("192.0.2.50"));
        window.click(window.findVisible(QStringLiteral("userField")));
        // Ctrl+A selects what the user field already holds, so typing replaces it rather than
        // appending.
        window.key(Qt::Key_A, Qt::ControlModifier);
        window.type(QStringLiteral("ops"));
        // Return in a text field saves, with no name typed. The new server becomes the selection
        // in the group 开发环境, and the toast names it by its host.
        window.key(Qt::Key_Return);
        QTRY_VERIFY(!window.store()->isEditorPresented());
        QVERIFY(window.store()->selectedServer());
        QCOMPARE(window.store()->selectedServer()->host(), QStringLiteral("192.0.2.50"));
        QCOMPARE(window.store()->selectedServer()->username(), QStringLiteral("ops"));
        QCOMPARE(window.store()->selectedServer()->group()->name(), QStringLiteral("开发环境"));
        QCOMPARE(window.store()->toast(), std::optional<QString>(QStringLiteral("已添加 192.0.2.50")));
        checkNoWarnings(window);
    }

    void escapeAsksBeforeDiscarding_data() { appearances_data(); }
    void escapeAsksBeforeDiscarding()
    {
        WindowFixture window(sample, appearance());
        QVERIFY(window.show());
        window.key(Qt::Key_N, Qt::ControlModifier);
        QTRY_VERIFY(window.findVisible(QStringLiteral("nameField")));
        QTRY_VERIFY(window.findVisible(QStringLiteral("nameField"))->hasActiveFocus());
        window.type(QStringLiteral("订单-api"));
        // Something has been typed, so Escape asks before discarding instead of closing the sheet.
        window.key(Qt::Key_Escape);
        QTRY_VERIFY(window.findVisible(QStringLiteral("alertCancel")));
        QCOMPARE(text(window, QStringLiteral("alertCancel")), QStringLiteral("继续编辑"));
        QVERIFY(!window.grab("editor-discard-alert-" + appearance()).isEmpty());
        window.click(window.findVisible(QStringLiteral("alertCancel")));
        QTRY_VERIFY(!window.findVisible(QStringLiteral("alertCancel")));
        QVERIFY(window.store()->isEditorPresented());
        QCOMPARE(text(window, QStringLiteral("nameField")), QStringLiteral("订单-api"));

        // A bad port shows in the footer and keeps the save button off.
        window.click(window.findVisible(QStringLiteral("portField")));
        // 65536 is one above the range, so the footer shows the range message and save stays
        // disabled.
        window.key(Qt::Key_A, Qt::ControlModifier);
        window.type(QStringLiteral("65536"));
        QTRY_COMPARE(text(window, QStringLiteral("editorFooterText")),
                     QStringLiteral("端口需要在 1–65535 之间"));
        QVERIFY(!window.findVisible(QStringLiteral("editorSave"))->isEnabled());
        QVERIFY(!window.grab("editor-footer-error-" + appearance()).isEmpty());
        checkNoWarnings(window);
    }

    // Every control of the form is on the Tab path, and the pickers answer the arrow keys.
    void thePickersAreOnTheTabPath_data() { appearances_data(); }
    void thePickersAreOnTheTabPath()
    {
        WindowFixture window(sample, appearance());
        QVERIFY(window.show());
        window.key(Qt::Key_N, Qt::ControlModifier);
        QTRY_VERIFY(window.findVisible(QStringLiteral("nameField"))->hasActiveFocus());
        auto *form = window.window()->findChild<ServerForm *>(QStringLiteral("serverForm"));
        QVERIFY(form);
        const auto focused = [&] { return window.window()->activeFocusItem(); };

        window.click(window.findVisible(QStringLiteral("userField")));
        window.key(Qt::Key_Tab);
        QCOMPARE(focused()->property("accessibleName").toString(), QStringLiteral("环境"));
        const QStringList environments{"prod", "stage", "dev", "infra"};
        const qsizetype before = environments.indexOf(form->environmentRaw());
        // The key moves away from the current environment in whichever direction has room. For
        // example, "infra" is last of the four, so Left gives "dev"; from "prod", Right gives
        // "stage". Either way the value must change.
        window.key(before == environments.size() - 1 ? Qt::Key_Left : Qt::Key_Right);
        QVERIFY(form->environmentRaw() != environments.at(before));
        QVERIFY(!window.grab("editor-picker-focus-" + appearance()).isEmpty());

        window.key(Qt::Key_Tab);
        QCOMPARE(focused()->objectName(), QStringLiteral("groupPicker"));
        window.key(Qt::Key_Tab); // the new-group button
        window.key(Qt::Key_Tab);
        QCOMPARE(focused()->objectName(), QStringLiteral("authPicker"));
        // Right from keyAgent gives password and Left comes back, so keyAgent comes first in the
        // picker.
        window.key(Qt::Key_Right);
        QCOMPARE(form->authModeRaw(), QStringLiteral("password"));
        window.key(Qt::Key_Left);
        QCOMPARE(form->authModeRaw(), QStringLiteral("keyAgent"));
    }

    // Return saves from any control that does not use it itself (the group picker included);
    // Escape closes the open calendar and no more.
    void returnSavesAndEscapeStepsBack()
    {
        WindowFixture window(sample);
        QVERIFY(window.show());
        window.key(Qt::Key_N, Qt::ControlModifier);
        QTRY_VERIFY(window.findVisible(QStringLiteral("nameField"))->hasActiveFocus());
        window.type(QStringLiteral("键盘"));
        window.click(window.findVisible(QStringLiteral("hostField")));
        window.type(QStringLiteral("192.0.2.70"));

        // Checking expiry reveals the date field, and clicking that field opens the calendar.
        window.click(window.findVisible(QStringLiteral("expiryCheck")));
        QTRY_VERIFY(window.findVisible(QStringLiteral("expiryField")));
        window.click(window.findVisible(QStringLiteral("expiryField")));
        QTRY_VERIFY(shown(window, "expiryCalendar"));
        window.grab(QStringLiteral("editor-calendar-light"));
        window.key(Qt::Key_Escape);
        QTRY_VERIFY(!shown(window, "expiryCalendar"));
        // settle lets pending events run, so a discard alert raised by the same Escape would
        // already be showing when it is checked for.
        QVERIFY(window.settle());
        QVERIFY(!shown(window, "discardAlert"));
        QVERIFY(window.store()->isEditorPresented());

        QQuickItem *groupPicker = window.findVisible(QStringLiteral("groupPicker"));
        groupPicker->forceActiveFocus(Qt::TabFocusReason);
        // Return with the group picker focused still saves, and the host typed earlier is what the
        // store holds.
        window.key(Qt::Key_Return);
        QTRY_VERIFY(!window.store()->isEditorPresented());
        QCOMPARE(window.store()->selectedServer()->host(), QStringLiteral("192.0.2.70"));
    }

    // "放弃修改" destroys the draft: Return does not answer it, Escape keeps editing.
    void theDiscardAlertIgnoresReturn()
    {
        WindowFixture window(sample);
        QVERIFY(window.show());
        window.key(Qt::Key_N, Qt::ControlModifier);
        QTRY_VERIFY(window.findVisible(QStringLiteral("nameField"))->hasActiveFocus());
        window.type(QStringLiteral("草稿"));
        window.key(Qt::Key_Escape);
        QTRY_VERIFY(shown(window, "discardAlert"));
        window.key(Qt::Key_Return);
        // settle lets the Return be processed first, so the alert still showing proves Return did
        // nothing.
        QVERIFY(window.settle());
        QVERIFY(shown(window, "discardAlert"));
        QVERIFY(window.store()->isEditorPresented());
        // Escape answers the alert as 继续编辑: the alert goes, and the draft keeps its name.
        window.key(Qt::Key_Escape);
        QTRY_VERIFY(!shown(window, "discardAlert"));
        QVERIFY(window.store()->isEditorPresented());
        QCOMPARE(text(window, QStringLiteral("nameField")), QStringLiteral("草稿"));
    }

    void warnsAboutADuplicateName_data() { appearances_data(); }
    void warnsAboutADuplicateName()
    {
        WindowFixture window(sample, appearance());
        QVERIFY(window.show());
        window.key(Qt::Key_N, Qt::ControlModifier);
        QTRY_VERIFY(window.findVisible(QStringLiteral("nameField"))->hasActiveFocus());
        // 堡垒机 is a name the sample already uses and the key path names a missing file. Saving
        // raises a warning alert instead of saving, and 仍然保存 saves anyway.
        window.type(QStringLiteral("堡垒机"));
        window.click(window.findVisible(QStringLiteral("hostField")));
        window.type(QStringLiteral("192.0.2.60"));
        window.click(window.findVisible(QStringLiteral("keyPathField")));
        window.type(QStringLiteral("~/.ssh/没有这个"));
        window.click(window.findVisible(QStringLiteral("editorSave")));
        QTRY_VERIFY(window.findVisible(QStringLiteral("alertConfirm")));
        QCOMPARE(text(window, QStringLiteral("alertConfirm")), QStringLiteral("仍然保存"));
        QVERIFY(!window.grab("editor-warning-alert-" + appearance()).isEmpty());
        window.click(window.findVisible(QStringLiteral("alertConfirm")));
        QTRY_VERIFY(!window.store()->isEditorPresented());
        QCOMPARE(window.store()->selectedServer()->name(), QStringLiteral("堡垒机"));
        checkNoWarnings(window);
    }

    // "跳板机" is chosen by searching its name from the keyboard; Escape closes the list and no more.
    void choosesAJumpHostBySearching_data() { appearances_data(); }
    void choosesAJumpHostBySearching()
    {
        WindowFixture window(sample, appearance());
        QVERIFY(window.show());
        // Fetches by exact name with a limit of one; without that sample server the test stops at
        // the next check.
        auto servers = window.context()->fetch<Server>(
            {Predicate::equals("name", QStringLiteral("上海-订单数据库-主")), {}, 1});
        QVERIFY(servers && !servers->isEmpty());
        Server *server = servers->first();
        // The editing server is set before the sheet is presented, so the sheet opens in edit mode
        // for it.
        window.store()->setEditingServer(server);
        window.store()->setEditorPresented(true);
        QTRY_VERIFY(window.findVisible(QStringLiteral("jumpPicker")));
        QQuickItem *picker = window.findVisible(QStringLiteral("jumpPicker"));
        // The picker's accessible name carries the current choice, so it reads 不使用 while there is
        // no jump host.
        QCOMPARE(QAccessible::queryAccessibleInterface(picker)->text(QAccessible::Name),
                 QStringLiteral("跳板机：不使用"));

        window.click(picker);
        QTRY_VERIFY(shown(window, "jumpChoices"));
        // Eight other servers: enough to search, and the search has the keys.
        QTRY_VERIFY(window.findVisible(QStringLiteral("jumpSearch")));
        QTRY_VERIFY(window.findVisible(QStringLiteral("jumpSearch"))->hasActiveFocus());
        // Nine rows: the 不使用 row and the eight other servers.
        QCOMPARE(window.findVisible(QStringLiteral("jumpChoiceList"))->property("count").toInt(), 9);
        QVERIFY(!window.grab("editor-jump-choices-" + appearance()).isEmpty());
        // The typed text goes into the search field. "堡垒" leaves the none row and 堡垒机, and Return
        // takes 堡垒机.
        window.type(QStringLiteral("堡垒"));
        QTRY_COMPARE(window.findVisible(QStringLiteral("jumpChoiceList"))->property("count").toInt(), 2);
        QVERIFY(!window.grab("editor-jump-search-" + appearance()).isEmpty());
        window.key(Qt::Key_Return);
        QTRY_VERIFY(!shown(window, "jumpChoices"));
        QCOMPARE(QAccessible::queryAccessibleInterface(picker)->text(QAccessible::Name),
                 QStringLiteral("跳板机：堡垒机"));
        QVERIFY(window.store()->isEditorPresented());
        QVERIFY(!window.grab("editor-jump-chosen-" + appearance()).isEmpty());

        // A search that finds nothing says so; Escape leaves the choice and the sheet as they were.
        window.click(picker);
        QTRY_VERIFY(window.findVisible(QStringLiteral("jumpSearch")));
        QTRY_VERIFY(window.findVisible(QStringLiteral("jumpSearch"))->hasActiveFocus());
        window.type(QStringLiteral("没有"));
        QTRY_VERIFY(window.findVisible(QStringLiteral("jumpNoMatch")));
        // Escape with no match closes only the list: no discard alert follows, and the earlier
        // choice stays.
        window.key(Qt::Key_Escape);
        QTRY_VERIFY(!shown(window, "jumpChoices"));
        QVERIFY(window.settle());
        QVERIFY(!shown(window, "discardAlert"));
        QVERIFY(window.store()->isEditorPresented());

        window.click(window.findVisible(QStringLiteral("editorSave")));
        QTRY_VERIFY(!window.store()->isEditorPresented());
        // Saving wrote the choice onto the same Server object fetched above.
        QVERIFY(server->jumpServer());
        QCOMPARE(server->jumpServer()->name(), QStringLiteral("堡垒机"));
        checkNoWarnings(window);
    }

    // The bastion is not offered servers that go through it, nor itself.
    void offersNoLoop()
    {
        WindowFixture window(sample);
        QVERIFY(window.show());
        auto servers = window.context()->fetch<Server>({{}, SortKey{"createdAt", true}, {}});
        Server *bastion = nullptr;
        for (Server *server : *servers) {
            if (server->name() == QStringLiteral("堡垒机"))
                bastion = server;
        }
        // Every prod server other than the bastion is made to go through it, so none of them may
        // be its jump host.
        for (Server *server : *servers) {
            if (server != bastion && server->environmentRaw() == QStringLiteral("prod"))
                server->setJumpServer(bastion);
        }
        window.store()->setEditingServer(bastion);
        window.store()->setEditorPresented(true);
        QTRY_VERIFY(window.findVisible(QStringLiteral("jumpPicker")));
        window.findVisible(QStringLiteral("jumpPicker"))->forceActiveFocus(Qt::TabFocusReason);
        window.key(Qt::Key_Down);
        QTRY_VERIFY(shown(window, "jumpChoices"));
        // 9 servers, less itself and the three production ones: too few to search, the list has the keys.
        QQuickItem *list = window.findVisible(QStringLiteral("jumpChoiceList"));
        // One none row plus the five servers left.
        QCOMPARE(list->property("count").toInt(), 1 + 5);
        QVERIFY(!window.findVisible(QStringLiteral("jumpSearch")));
        QTRY_VERIFY(list->hasActiveFocus());
        // Down moves from the none row to the first server, which in the sample's order is Redis
        // 缓存集群.
        window.key(Qt::Key_Down);
        window.key(Qt::Key_Return);
        QTRY_VERIFY(!shown(window, "jumpChoices"));
        auto *form = window.window()->findChild<ServerForm *>(QStringLiteral("serverForm"));
        QCOMPARE(form->jumpServerName(), QStringLiteral("Redis 缓存集群"));
    }

    void editsAKeyServerWithTagsAndExpiry_data() { appearances_data(); }
    void editsAKeyServerWithTagsAndExpiry()
    {
        WindowFixture window(sample, appearance());
        QVERIFY(window.show());
        auto servers =
            window.context()->fetch<Server>({Predicate::equals("name", QStringLiteral("堡垒机")), {}, 1});
        QVERIFY(servers && !servers->isEmpty());
        Server *server = servers->first();
        // The expiry and key path are set on the object before the sheet opens, so the sheet shows
        // the date as 2027/3/31 and the tag chips.
        server->setExpiryDate(QDateTime(QDate(2027, 3, 31), QTime(0, 0)));
        server->setPrivateKeyPath(QStringLiteral("~/.ssh/id_ed25519"));
        window.store()->setEditingServer(server);
        window.store()->setEditorPresented(true);
        QTRY_VERIFY(window.findVisible(QStringLiteral("expiryField")));
        QCOMPARE(text(window, QStringLiteral("editorTitle")), QStringLiteral("编辑服务器"));
        QCOMPARE(text(window, QStringLiteral("expiryField")), QStringLiteral("2027/3/31"));
        QVERIFY(window.findVisible(QStringLiteral("tagChips")));
        QVERIFY(!window.grab("editor-key-tags-expiry-" + appearance()).isEmpty());
        window.click(window.findVisible(QStringLiteral("segment:password")));
        QTRY_VERIFY(window.findVisible(QStringLiteral("passwordField")));
        QVERIFY(!window.findVisible(QStringLiteral("editorSave"))->isEnabled()); // no password yet
        QVERIFY(!window.grab("editor-password-" + appearance()).isEmpty());
        window.key(Qt::Key_Escape);
        QTRY_VERIFY(window.findVisible(QStringLiteral("alertConfirm")));
        // The mode change lived only in the form, so after discarding, the server still uses
        // keyAgent.
        window.click(window.findVisible(QStringLiteral("alertConfirm"))); // 放弃修改
        QTRY_VERIFY(!window.store()->isEditorPresented());
        QCOMPARE(server->authModeRaw(), QStringLiteral("keyAgent"));
        checkNoWarnings(window);
    }
};

// A full QApplication is needed here for the QML window and its dialogs.
QTEST_MAIN(TestServerEditor)
#include "tst_servereditor.moc"
