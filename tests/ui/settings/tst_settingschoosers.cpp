#include "DesktopInput.h"
#include "DesktopTestMain.h"
#include "SampleInventory.h"
#include "WindowFixture.h"
#include "ui/settings/SettingsActions.h"

#include <QFileDialog>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(TidewickPlugin)

// The backup dialogs of the settings window as they really open on an X display, with nothing
// answering them from code: the desktop's chooser that the install provides (GTK's), or Qt's own
// dialog in the run without it. A person's keys answer them.
class TestSettingsChoosers : public QObject {
    Q_OBJECT

    static void sample(ModelContext *context) { SampleInventory::populate(context); }

    static bool expectsQtDialog() { return qgetenv("QT_QPA_PLATFORMTHEME") == "generic"; }

    // Whether the X window is Qt's own file dialog rather than the desktop's chooser.
    static bool isQtDialog(const QString &window)
    {
        const QList<QWidget *> windows = QApplication::topLevelWidgets();
        return std::any_of(windows.cbegin(), windows.cend(), [&](QWidget *widget) {
            return qobject_cast<QFileDialog *>(widget) && QString::number(widget->winId()) == window;
        });
    }

    static QQuickWindow *openSettings(WindowFixture &window)
    {
        window.app()->showSettings();
        for (QWindow *candidate : QGuiApplication::topLevelWindows()) {
            if (candidate->objectName() == QStringLiteral("settings") && candidate->isVisible())
                return qobject_cast<QQuickWindow *>(candidate);
        }
        return nullptr;
    }

    static QString toast(QQuickWindow *settings)
    {
        QQuickItem *item = WindowFixture::findVisibleIn(settings, QStringLiteral("settingsToast"));
        return item ? item->property("text").toString() : QString();
    }

    // Clicks the button and waits for the dialog's window to be shown; its X id, with the keyboard.
    static QString openChooser(QQuickWindow *settings, const QString &button, const QString &title)
    {
        WindowFixture::clickIn(settings, WindowFixture::findVisibleIn(settings, button));
        const QString dialog = DesktopInput::waitForWindow(title);
        if (!dialog.isEmpty() && !DesktopInput::focus(dialog))
            return {};
        return dialog;
    }

private slots:
    void eachChooserOpensOverItsWindow_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("chooser");
        QTest::addColumn<QString>("title");
        QTest::addRow("export") << "exportBackup"
                                << "exportDialog"
                                << "导出备份…";
        QTest::addRow("import") << "importBackup"
                                << "importDialog"
                                << "导入备份…";
    }

    void eachChooserOpensOverItsWindow()
    {
        QFETCH(QString, button);
        QFETCH(QString, chooser);
        QFETCH(QString, title);
        WindowFixture window(sample);
        QVERIFY(window.show());
        QQuickWindow *settings = openSettings(window);
        QVERIFY(settings);
        QVERIFY(QTest::qWaitForWindowExposed(settings));
        settings->setPosition(680, 300); // in the middle of the screen, for the picture
        QObject *fileChooser = settings->findChild<QObject *>(chooser);
        QVERIFY(fileChooser);

        const QString dialog = openChooser(settings, button, title);
        QVERIFY2(!dialog.isEmpty(), "no dialog window appeared");
        QVERIFY(fileChooser->property("visible").toBool());
        QCOMPARE(isQtDialog(dialog), expectsQtDialog());
        // The application is still there and still draws behind its dialog.
        QVERIFY(settings->isExposed());
        QSignalSpy frames(settings, &QQuickWindow::frameSwapped);
        settings->update();
        QVERIFY(frames.wait(5000));
        const QString kind = expectsQtDialog() ? QStringLiteral("qt") : QStringLiteral("desktop");
        QVERIFY(!DesktopInput::grabScreen(QStringLiteral("chooser-%1-%2").arg(QTest::currentDataTag(), kind))
                     .isEmpty());

        QVERIFY(DesktopInput::key(QStringLiteral("Escape")));
        QTRY_VERIFY(!fileChooser->property("visible").toBool());
        QVERIFY(toast(settings).isEmpty());
        QVERIFY(!WindowFixture::findVisibleIn(settings, QStringLiteral("alertConfirm")));
        QCOMPARE(QDir(window.environment().root()).entryList({QStringLiteral("*.json")}), QStringList());
    }

    void exportAndImportAnsweredWithKeys()
    {
        WindowFixture window(sample);
        QVERIFY(window.show());
        QQuickWindow *settings = openSettings(window);
        QVERIFY(settings);
        QVERIFY(QTest::qWaitForWindowExposed(settings));

        // Return takes the suggestion: the designed name, in the home folder (there are no
        // documents folder here).
        QVERIFY(
            !openChooser(settings, QStringLiteral("exportBackup"), QStringLiteral("导出备份…")).isEmpty());
        QVERIFY(DesktopInput::key(QStringLiteral("Return")));
        QTRY_COMPARE(toast(settings), QStringLiteral("备份已导出"));
        const QString exported = window.environment().path(SettingsActions::defaultExportName());
        QVERIFY2(QFileInfo(exported).size() > 0, qPrintable(exported));

        // The import starts in the same folder: a name typed relative to it is found there.
        QVERIFY(QFile::copy(exported, window.environment().path(QStringLiteral("backup.json"))));
        QVERIFY(
            !openChooser(settings, QStringLiteral("importBackup"), QStringLiteral("导入备份…")).isEmpty());
        QVERIFY(DesktopInput::type(QStringLiteral("./backup.json")));
        QVERIFY(DesktopInput::key(QStringLiteral("Return")));
        QTRY_VERIFY(WindowFixture::findVisibleIn(settings, QStringLiteral("alertConfirm")));
        WindowFixture::clickIn(settings,
                               WindowFixture::findVisibleIn(settings, QStringLiteral("alertConfirm")));
        QTRY_COMPARE(toast(settings), QStringLiteral("已导入 0 台，跳过 9 台"));
    }
};

TIDEWICK_DESKTOP_TEST_MAIN(TestSettingsChoosers)
#include "tst_settingschoosers.moc"
