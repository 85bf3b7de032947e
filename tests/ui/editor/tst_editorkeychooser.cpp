// GLib's headers go first: Qt's keyword macros clash with them.
#include <gio/gio.h>

#include "DesktopInput.h"
#include "DesktopTestMain.h"
#include "SampleInventory.h"
#include "WindowFixture.h"

#include <QAbstractItemView>
#include <QFileDialog>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(TidewickPlugin)

// The editor's "选择…" for the key file as it really opens on an X display, with nothing answering
// it from code: the desktop's chooser that the install provides (GTK's), or Qt's own dialog in the
// run without it. It starts in ~/.ssh with hidden files shown, and a typed name answers it.
class TestEditorKeyChooser : public QObject {
    Q_OBJECT

    static void sample(ModelContext *context) { SampleInventory::populate(context); }

    static bool expectsQtDialog() { return qgetenv("QT_QPA_PLATFORMTHEME") == "generic"; }

    // Qt's own file dialog when the X window is one, rather than the desktop's chooser.
    static QFileDialog *qtDialog(const QString &window)
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<QFileDialog *>(widget);
                dialog && QString::number(dialog->winId()) == window)
                return dialog;
        }
        return nullptr;
    }

    // Whether Qt's dialog lists a file of that name in the folder it shows.
    static bool lists(QFileDialog *dialog, const QString &name)
    {
        auto *view = dialog->findChild<QAbstractItemView *>(QStringLiteral("listView"));
        if (!view)
            return false;
        const QModelIndex first = view->model()->index(0, 0, view->rootIndex());
        return first.isValid() &&
               !view->model()->match(first, Qt::DisplayRole, name, 1, Qt::MatchExactly).isEmpty();
    }

    // GTK's choice, which its chooser reads when it opens and writes back when it closes.
    static bool gtkShowsHidden()
    {
        GSettings *settings = g_settings_new("org.gtk.Settings.FileChooser");
        const bool shown = g_settings_get_boolean(settings, "show-hidden");
        g_object_unref(settings);
        return shown;
    }

    static QString text(WindowFixture &window, const QString &objectName)
    {
        QQuickItem *item = window.findVisible(objectName);
        return item ? item->property("text").toString() : QString();
    }

    // A new server with a typed name, its key chooser open: the dialog's X id, with the keyboard.
    static QString openChooser(WindowFixture &window)
    {
        window.key(Qt::Key_N, Qt::ControlModifier);
        if (!QTest::qWaitFor([&] {
                QQuickItem *name = window.findVisible(QStringLiteral("nameField"));
                return name && name->hasActiveFocus();
            }))
            return {};
        window.type(QStringLiteral("订单-api"));
        window.click(window.findVisible(QStringLiteral("chooseKey")));
        const QString dialog = DesktopInput::waitForWindow(QStringLiteral("选择私钥文件（不会被复制）"));
        if (!dialog.isEmpty() && !DesktopInput::focus(dialog))
            return {};
        return dialog;
    }

    static QString makeKeys(const WindowFixture &window)
    {
        const QString folder = window.environment().path(QStringLiteral(".ssh"));
        QDir().mkpath(folder);
        for (const QString &name : {QStringLiteral("id_tidewick"), QStringLiteral(".hidden_key")}) {
            QFile key(QDir(folder).filePath(name));
            if (!key.open(QIODevice::WriteOnly))
                return {};
        }
        return folder;
    }

private slots:
    void opensInTheSshFolderShowingHiddenFiles()
    {
        WindowFixture window(sample);
        const QString folder = makeKeys(window);
        QVERIFY(!folder.isEmpty());
        window.window()->setPosition(240, 120); // in the middle of the screen, for the picture
        QVERIFY(window.show());
        QVERIFY(!gtkShowsHidden());

        const QString dialog = openChooser(window);
        QVERIFY2(!dialog.isEmpty(), "no dialog window appeared");
        QObject *chooser = window.window()->findChild<QObject *>(QStringLiteral("keyDialog"));
        QVERIFY(chooser && chooser->property("visible").toBool());
        QFileDialog *qt = qtDialog(dialog);
        QCOMPARE(qt != nullptr, expectsQtDialog());
        if (qt) {
            QCOMPARE(qt->directory().absolutePath(), folder);
            QTRY_VERIFY(lists(qt, QStringLiteral(".hidden_key")));
        } else {
            QVERIFY(gtkShowsHidden());
        }
        // The application is still there and still draws behind its dialog.
        QVERIFY(window.window()->isExposed());
        QSignalSpy frames(window.window(), &QQuickWindow::frameSwapped);
        window.window()->update();
        QVERIFY(frames.wait(5000));
        QVERIFY(
            !DesktopInput::grabScreen(QStringLiteral("chooser-key-") +
                                      (expectsQtDialog() ? QStringLiteral("qt") : QStringLiteral("desktop")))
                 .isEmpty());

        // Closing it keeps the editor and what was typed, and the person's GTK setting.
        QVERIFY(DesktopInput::key(QStringLiteral("Escape")));
        QTRY_VERIFY(!chooser->property("visible").toBool());
        QVERIFY(window.store()->isEditorPresented());
        QCOMPARE(text(window, QStringLiteral("nameField")), QStringLiteral("订单-api"));
        QCOMPARE(text(window, QStringLiteral("keyPathField")), QString());
        QVERIFY(!gtkShowsHidden());
    }

    void aTypedNameChoosesTheKeyInTheSshFolder()
    {
        WindowFixture window(sample);
        const QString folder = makeKeys(window);
        QVERIFY(!folder.isEmpty());
        QVERIFY(window.show());

        QVERIFY(!openChooser(window).isEmpty());
        QVERIFY(DesktopInput::type(QStringLiteral("./id_tidewick")));
        QVERIFY(DesktopInput::key(QStringLiteral("Return")));
        QTRY_COMPARE(text(window, QStringLiteral("keyPathField")),
                     QDir(folder).filePath(QStringLiteral("id_tidewick")));
        QVERIFY(window.store()->isEditorPresented());
        QCOMPARE(text(window, QStringLiteral("nameField")), QStringLiteral("订单-api"));
    }
};

TIDEWICK_DESKTOP_TEST_MAIN(TestEditorKeyChooser)
#include "tst_editorkeychooser.moc"
