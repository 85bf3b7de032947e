#include "StoreFixture.h"
#include "TestEnvironment.h"
#include "app/AppStore.h"
#include "persistence/LiveQuery.h"
#include "ui/editor/ServerForm.h"

// Saving a password server when no Secret Service answers: the failure shows in the footer, the
// sheet stays open, and neither the store nor any other file receives the server or the password.
class TestEditorNoKeyring : public QObject {
    Q_OBJECT

private slots:
    void failureStaysInTheFooter()
    {
        TestEnvironment environment;
        // A session bus address where nothing listens: no keyring can answer.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + environment.path("no-bus").toUtf8());
        const QString path = environment.path("store.sqlite");
        auto container = openStore(path);
        QVERIFY(container);
        ModelContext *context = container->mainContext();
        AppStore store;
        store.observe(context);
        store.setEditorPresented(true);
        ServerForm form;
        form.setStore(&store);
        form.setContext(context);
        form.begin(nullptr);
        form.setHost("10.0.0.5");
        form.setUsername("deploy");
        form.setAuthModeRaw("password");
        form.setPassword("never-written-42");
        form.setTags(QStringList{"新标签"});
        form.save(false);

        QVERIFY2(form.errorMessage().startsWith("无法写入密钥环："), qPrintable(form.errorMessage()));
        QCOMPARE(form.footerMessage(), form.errorMessage());
        QVERIFY(store.isEditorPresented());
        QVERIFY(!context->hasChanges());
        QCOMPARE(store.allServers()->count(), 0);
        QCOMPARE(queryInteger(path, "SELECT count(*) FROM servers"), 0);
        QCOMPARE(queryInteger(path, "SELECT count(*) FROM tags"), 0);
        QDirIterator files(environment.root(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY2(!file.readAll().contains("never-written-42"), qPrintable(file.fileName()));
        }
        // The form keeps what was typed for the next attempt.
        QCOMPARE(form.password(), "never-written-42");
        store.observe(nullptr);
    }
};

QTEST_GUILESS_MAIN(TestEditorNoKeyring)
#include "tst_editornokeyring.moc"
