/*
 * Drives the real settings window next to a main window from WindowFixture, and checks it against
 * the app's settings store, the model context and files on disk. Each test builds a fixture, with
 * the sample inventory or empty, calls showSettings, and finds the visible top-level window named
 * "settings". It then works that window through its QML items, looked up by object name. File
 * dialogs are answered by setting selectedFile and invoking their accepted signal, so they never
 * show. The text of the settingsToast item reports how each backup step ended.
 */
#include "SampleInventory.h"
#include "WindowFixture.h"
#include "app/AppStore.h"
#include "app/SettingsStore.h"
#include "persistence/LiveQuery.h"
#include "services/BackupService.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(TidewickPlugin)

// The real settings window beside the real main window: preferences apply live, backups go out
// and come back in through the dialogs' answers.
class TestSettingsWindow : public QObject {
    Q_OBJECT

    static void sample(ModelContext *context) { SampleInventory::populate(context); }

    // Searches all top-level windows by object name and visibility, so a hidden or closed settings
    // window is never returned; the result is nullptr when none is shown.
    static QQuickWindow *shownSettings()
    {
        for (QWindow *candidate : QGuiApplication::topLevelWindows()) {
            if (candidate->objectName() == QStringLiteral("settings") && candidate->isVisible())
                return qobject_cast<QQuickWindow *>(candidate);
        }
        return nullptr;
    }

    // The lookup follows the call at once with no waiting, so it relies on showSettings making the
    // window visible synchronously.
    static QQuickWindow *openSettings(WindowFixture &window)
    {
        window.app()->showSettings();
        return shownSettings();
    }

    // Returns an empty string when no toast item is visible, so a comparison with an empty string
    // also means "no toast".
    static QString toast(QQuickWindow *settings)
    {
        QQuickItem *item = WindowFixture::findVisibleIn(settings, QStringLiteral("settingsToast"));
        return item ? item->property("text").toString() : QString();
    }

    // Answers a file dialog as a person would: a file chosen, then accepted.
    static void answer(QQuickWindow *settings, const char *dialogName, const QString &path)
    {
        // The dialog is a child object of the settings window. A failing QVERIFY here returns only
        // from this helper, so the test that called it keeps running.
        QObject *dialog = settings->findChild<QObject *>(QString::fromLatin1(dialogName));
        QVERIFY2(dialog, dialogName);
        QVERIFY(dialog->setProperty("selectedFile", QUrl::fromLocalFile(path)));
        // Emitting accepted runs the same QML handlers a person's choice would run, and it reads
        // the selectedFile set just above.
        QVERIFY(QMetaObject::invokeMethod(dialog, "accepted"));
    }

    static QString grab(QQuickWindow *window, const QString &name)
    {
        // The 300 ms wait lets pending rendering settle before the grab. The path is returned only
        // if the save succeeds, so callers test it for emptiness.
        QTest::qWait(300);
        const QImage picture = window->grabWindow();
        const QString folder = QStringLiteral(TIDEWICK_SCREENSHOT_DIR);
        QDir().mkpath(folder);
        const QString path = folder + u'/' + name + QStringLiteral(".png");
        return picture.save(path) ? path : QString();
    }

private slots:
    void theAppearancePickerChangesBothWindowsLive()
    {
        WindowFixture window(sample);
        QVERIFY(window.show());
        QQuickWindow *settings = openSettings(window);
        QVERIFY(settings);
        QVERIFY(QTest::qWaitForWindowExposed(settings));
        // The light colour is checked before any click, which shows that the later dark colour
        // comes from the picker.
        QCOMPARE(window.window()->color(), QColor("#ECECEC"));
        QVERIFY(!grab(settings, QStringLiteral("settings-light")).isEmpty());

        WindowFixture::clickIn(settings,
                               WindowFixture::findVisibleIn(settings, QStringLiteral("appearance:dark")));
        // The stored setting changes as soon as the click is handled. The window colours follow
        // through bindings, so the main window is polled with QTRY.
        QCOMPARE(window.app()->settings()->appearance(), AppearanceMode::dark);
        QTRY_COMPARE(window.window()->color(), QColor("#2B2B2B"));
        // No wait is needed here, because the main window has already taken the new colour and
        // both windows follow the same setting.
        QCOMPARE(settings->color(), QColor("#2B2B2B"));
        QVERIFY(!grab(settings, QStringLiteral("settings-dark")).isEmpty());

        WindowFixture::clickIn(settings,
                               WindowFixture::findVisibleIn(settings, QStringLiteral("appearance:light")));
        QTRY_COMPARE(window.window()->color(), QColor("#ECECEC"));
        // Prints each QML warning before the check, so a failing run shows what was reported.
        for (const QQmlError &warning : window.warnings())
            qWarning().noquote() << warning.toString();
        QVERIFY(window.warnings().isEmpty());
    }

    // Nothing refers to the settings window from QML, so nothing may collect it: it lives until
    // the person closes it, and a closed one comes back on the next call.
    void theSettingsWindowLivesUntilClosed()
    {
        WindowFixture window(sample);
        QVERIFY(window.show());
        // Ctrl+Comma opens the settings window through the main window's shortcut, not through
        // showSettings.
        window.key(Qt::Key_Comma, Qt::ControlModifier);
        // QPointer turns null if the window object is destroyed, so the checks after each
        // collection can see whether it was collected.
        QPointer<QQuickWindow> settings = shownSettings();
        QVERIFY(settings);
        // Work now happens in the main window, with a search click and the new-server editor,
        // while nothing in QML refers to the settings window.
        window.window()->requestActivate();
        window.click(window.findVisible(QStringLiteral("searchField")));
        window.key(Qt::Key_N, Qt::ControlModifier);
        QTRY_VERIFY(window.findVisible(QStringLiteral("serverEditor")));
        // A forced JavaScript collection only schedules deletions. Delivering DeferredDelete
        // events afterwards is what would really destroy a collected window; settle then lets both
        // windows catch up.
        const auto collect = [&] {
            qmlEngine(window.window())->collectGarbage();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(window.settle());
        };
        collect();
        QVERIFY(settings);
        QVERIFY(settings->isVisible());

        // Closing hides the window but must not destroy it, and the next showSettings must show
        // that same object again.
        settings->close();
        collect();
        QVERIFY(settings);
        QVERIFY(!settings->isVisible());
        window.app()->showSettings();
        QCOMPARE(shownSettings(), settings.data());
    }

    // The controls show what is stored and keep to their steps; the import sheet opens as a sheet
    // over the window, not as a cover of it.
    void controlsShowTheStoredValuesAndKeepTheirSteps()
    {
        WindowFixture window(sample);
        // The timeout is stored before the window exists, so the picker's "20 秒" text must come
        // from the stored value at creation.
        window.app()->settings()->setConnectTimeoutSeconds(20);
        QVERIFY(window.show());
        QQuickWindow *settings = openSettings(window);
        QVERIFY(settings);
        QVERIFY(QTest::qWaitForWindowExposed(settings));
        QQuickItem *timeout = WindowFixture::findVisibleIn(settings, QStringLiteral("timeoutPicker"));
        QVERIFY(timeout);
        QCOMPARE(timeout->property("displayText").toString(), QStringLiteral("20 秒"));

        // The font size starts off the step grid. One Right press gives 12.5 and the next gives
        // 13.0, so the slider moves to the next 0.5 step, not by 0.5 from 12.2.
        QCOMPARE(window.app()->settings()->terminalFontSize(), 12.2);
        QQuickItem *slider = WindowFixture::findVisibleIn(settings, QStringLiteral("fontSizeSlider"));
        QVERIFY(slider);
        // The key clicks go to the settings window and reach the slider only through its active
        // focus.
        slider->forceActiveFocus();
        QTest::keyClick(settings, Qt::Key_Right);
        QCOMPARE(window.app()->settings()->terminalFontSize(), 12.5);
        QTest::keyClick(settings, Qt::Key_Right);
        QCOMPARE(window.app()->settings()->terminalFontSize(), 13.0);
        QTRY_COMPARE(WindowFixture::findVisibleIn(settings, QStringLiteral("fontSizeValue"))
                         ->property("text")
                         .toString(),
                     QStringLiteral("13.0"));

        WindowFixture::clickIn(settings, WindowFixture::findVisibleIn(settings, QStringLiteral("sshImport")));
        QTRY_VERIFY(WindowFixture::findVisibleIn(settings, QStringLiteral("sshImportSheet")));
        // The visible content item and the popup object have different names. The popup's opened
        // property becomes true after its open transition, and only then is its geometry final.
        QObject *sheet = settings->findChild<QObject *>(QStringLiteral("settingsSSHImport"));
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->property("opened").toBool());
        const QRectF shown(sheet->property("x").toReal(), sheet->property("y").toReal(),
                           sheet->property("width").toReal(), sheet->property("height").toReal());
        // The sheet must stay at least 16 px inside every edge of the settings window. On failure
        // the message prints its rectangle and the window size.
        QVERIFY2(shown.left() >= 16 && shown.top() >= 16 && shown.right() <= settings->width() - 16 &&
                     shown.bottom() <= settings->height() - 16,
                 qPrintable(QStringLiteral("%1,%2 %3×%4 in %5×%6")
                                .arg(shown.x())
                                .arg(shown.y())
                                .arg(shown.width())
                                .arg(shown.height())
                                .arg(settings->width())
                                .arg(settings->height())));
        QVERIFY(!grab(settings, QStringLiteral("settings-ssh-import-light")).isEmpty());
    }

    void exportThenImportThroughTheDialogs_data()
    {
        QTest::addColumn<QString>("appearance");
        QTest::addRow("light") << "light";
        QTest::addRow("dark") << "dark";
    }

    void exportThenImportThroughTheDialogs()
    {
        QFETCH(QString, appearance);
        // The appearance is passed to the fixture, so the confirmation screenshot is taken in both
        // looks.
        WindowFixture window(sample, appearance);
        QVERIFY(window.show());
        QQuickWindow *settings = openSettings(window);
        QVERIFY(settings);
        QVERIFY(QTest::qWaitForWindowExposed(settings));
        QCOMPARE(WindowFixture::findVisibleIn(settings, QStringLiteral("databasePath"))
                     ->property("text")
                     .toString(),
                 window.app()->storeLocation());

        // A non-ASCII file name sends the export and the import through a path that is not plain
        // ASCII.
        const QString file = window.environment().path(QStringLiteral("备份.json"));
        answer(settings, "exportDialog", file);
        QTRY_COMPARE(toast(settings), QStringLiteral("备份已导出"));
        QVERIFY(QFileInfo(file).size() > 0);

        // The file just exported is imported back. A confirmation alert must appear first, and the
        // import runs only after its confirm button is clicked.
        answer(settings, "importDialog", file);
        QTRY_VERIFY(WindowFixture::findVisibleIn(settings, QStringLiteral("alertConfirm")));
        QVERIFY(!grab(settings, QStringLiteral("settings-import-confirmation-") + appearance).isEmpty());
        WindowFixture::clickIn(settings,
                               WindowFixture::findVisibleIn(settings, QStringLiteral("alertConfirm")));
        // The backup holds the servers already in the store, so the toast reports none imported
        // and all 9 skipped.
        QTRY_COMPARE(toast(settings), QStringLiteral("已导入 0 台，跳过 9 台"));
        QTRY_VERIFY(!WindowFixture::findVisibleIn(settings, QStringLiteral("alertConfirm")));
    }

    // A backup too large for one step goes in between frames, and at its end the main window
    // lists every server of it.
    void aLargeImportEndsWithEveryServerShown()
    {
        // The test uses 1500 servers, each with 3 sessions, so the document holds 4500 sessions.
        constexpr int servers = 1500;
        BackupDocument document;
        document.exportedAt = QDateTime::currentDateTimeUtc();
        for (int i = 0; i < servers; ++i) {
            ServerDTO server;
            server.id = QUuid::createUuid();
            // Names are zero-padded to four digits; for example, i = 7 gives the suffix 0007.
            server.name = QStringLiteral("导入-%1").arg(i, 4, 10, QChar(u'0'));
            // Hosts are built from i; for example, i = 300 gives 10.1.1.44. Each of the 1500
            // values is distinct.
            server.host = QStringLiteral("10.1.%1.%2").arg(i / 256).arg(i % 256);
            server.port = 22;
            server.username = QStringLiteral("deploy");
            server.environment = QStringLiteral("dev");
            server.authMode = QStringLiteral("keyAgent");
            // Creation times are one second apart, so each server has its own timestamp, ending
            // with i = 1499.
            server.createdAt = server.updatedAt = document.exportedAt.addSecs(i);
            for (int s = 0; s < 3; ++s)
                document.sessions.append({QUuid::createUuid(), document.exportedAt.addSecs(s), std::nullopt,
                                          std::nullopt, 0, QStringLiteral("exited"), server.id});
            document.servers.append(std::move(server));
        }
        // No sample inventory is loaded, so the store starts empty and every server in the file is
        // new.
        WindowFixture window;
        QVERIFY(window.show());
        const QString file = window.environment().path(QStringLiteral("大备份.json"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // The file is written with BackupService::encode, the same format the import dialog's file
        // is read in.
        out.write(BackupService::encode(document));
        out.close();
        QQuickWindow *settings = openSettings(window);
        QVERIFY(QTest::qWaitForWindowExposed(settings));

        answer(settings, "importDialog", file);
        QTRY_VERIFY(WindowFixture::findVisibleIn(settings, QStringLiteral("alertConfirm")));
        WindowFixture::clickIn(settings,
                               WindowFixture::findVisibleIn(settings, QStringLiteral("alertConfirm")));
        // The 20-second timeout leaves room for the import to run in steps between frames.
        QTRY_COMPARE_WITH_TIMEOUT(toast(settings), QStringLiteral("已导入 %1 台，跳过 0 台").arg(servers),
                                  20000);
        // The count is checked in three places: the store's live list, the QML server list, and a
        // direct fetch from the context.
        QTRY_COMPARE(window.store()->allServers()->property("count").toInt(), servers);
        QTRY_COMPARE(window.findVisible(QStringLiteral("serverList"))->property("count").toInt(), servers);
        QCOMPARE(window.context()->fetch<Server>()->size(), servers);
        // The sessions of the last fetched server show that sessions were linked to their servers
        // through the import.
        Server *last = window.context()->fetch<Server>()->last();
        QCOMPARE(last->sessions().size(), 3);
    }
};

QTEST_MAIN(TestSettingsWindow)
#include "tst_settingswindow.moc"
