/*
 * Opens the real main window with WindowFixture, presents the SSH import sheet through the app
 * store and walks it by clicks and keys, while a config file is written into the window's test
 * environment. Items are found by object name, and a stage counts as shown when its named item is
 * visible. Screenshots are taken at each stage in both light and dark appearance. The end checks
 * the store for imported servers and the window for QML warnings.
 */
#include "WindowFixture.h"
#include "app/AppStore.h"
#include "models/Server.h"

#include <QtQml/qqmlextensionplugin.h>

// Registers the statically linked QML plugin so the window's QML types can load.
Q_IMPORT_QML_PLUGIN(TidewickPlugin)

// The SSH import sheet in the real main window, over a ~/.ssh/config in the test's home.
class TestSSHImportSheet : public QObject {
    Q_OBJECT

    static void writeConfig(const WindowFixture &window, const QByteArray &text)
    {
        QDir().mkpath(window.environment().path(QStringLiteral(".ssh")));
        QFile file(window.environment().path(QStringLiteral(".ssh/config")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    // Gives an empty string when the named item is missing or hidden, so a comparison fails
    // instead of dereferencing null.
    static QString text(WindowFixture &window, const QString &objectName)
    {
        QQuickItem *item = window.findVisible(objectName);
        return item ? item->property("text").toString() : QString();
    }

private slots:
    void theStagesInLightAndDark_data()
    {
        QTest::addColumn<QString>("appearance");
        QTest::addRow("light") << "light";
        QTest::addRow("dark") << "dark";
    }

    void theStagesInLightAndDark()
    {
        QFETCH(QString, appearance);
        // No populate function, so the store starts empty and only the appearance varies between
        // rows.
        WindowFixture window({}, appearance);
        QVERIFY(window.show());

        window.store()->setSSHImportPresented(true);
        // Nothing has been written to .ssh yet, so the sheet opens in its failed stage.
        QTRY_VERIFY(window.findVisible(QStringLiteral("sshImportFailed")));
        QCOMPARE(text(window, QStringLiteral("sshImportMessage")),
                 QStringLiteral("没有找到 ~/.ssh/config 文件。可以先创建一个，再回到这里导入。"));
        QVERIFY(!window.grab(QStringLiteral("ssh-import-failed-") + appearance).isEmpty());

        // web jumps through bastion, db jumps through itself and bastion is a plain host: three
        // rows.
        writeConfig(window, "Host web\n  HostName 192.0.2.10\n  User deploy\n  Port 2222\n"
                            "  IdentityFile ~/.ssh/id_web\n  ProxyJump bastion\n"
                            "Host db\n  HostName 192.0.2.20\n  User root\n  ProxyJump db\n"
                            "Host bastion\n  HostName 192.0.2.1\n  User ops\n");
        // Retry reloads the file that was written after the sheet opened.
        window.click(window.findVisible(QStringLiteral("sshImportRetry")));
        QTRY_VERIFY(window.findVisible(QStringLiteral("sshImportReady")));
        QCOMPARE(text(window, QStringLiteral("sshImportConfirm")), QStringLiteral("导入 3 台"));
        QCOMPARE(text(window, QStringLiteral("sshImportRoute")), QStringLiteral("经由 bastion"));
        QVERIFY(!window.grab(QStringLiteral("ssh-import-ready-") + appearance).isEmpty());

        // Return confirms the import from the ready stage.
        window.key(Qt::Key_Return);
        QTRY_VERIFY(window.findVisible(QStringLiteral("sshImportDone")));
        QCOMPARE(text(window, QStringLiteral("sshImportDoneText")), QStringLiteral("新增 3 台，跳过 0 台"));
        QVERIFY(!window.grab(QStringLiteral("ssh-import-done-") + appearance).isEmpty());
        window.click(window.findVisible(QStringLiteral("sshImportDoneButton")));
        // The done button closes the sheet.
        QTRY_VERIFY(!window.store()->isSSHImportPresented());
        QCOMPARE(window.context()->fetch<Server>()->size(), 3);
        QVERIFY(window.warnings().isEmpty());
    }

    void escapeClosesAtAnyStage()
    {
        WindowFixture window;
        QVERIFY(window.show());
        window.store()->setSSHImportPresented(true);
        QTRY_VERIFY(window.findVisible(QStringLiteral("sshImportFailed")));
        window.key(Qt::Key_Escape);
        QTRY_VERIFY(!window.store()->isSSHImportPresented());

        writeConfig(window, "Host web\n  HostName 192.0.2.10\n");
        window.store()->setSSHImportPresented(true);
        QTRY_VERIFY(window.findVisible(QStringLiteral("sshImportReady")));
        window.key(Qt::Key_Escape);
        QTRY_VERIFY(!window.store()->isSSHImportPresented());
        // Closing from the ready stage imports nothing.
        QVERIFY(window.context()->fetch<Server>()->isEmpty());
    }
};

QTEST_MAIN(TestSSHImportSheet)
#include "tst_sshimportsheet.moc"
