#include "AppStore.h"
#include "ModelContainer.h"
#include "ModelContext.h"
#include "Persistence.h"
#include "Preferences.h"
#include "Server.h"
#include "ServerGroup.h"
#include "TestEnvironment.h"
#include "TidewickApp.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(TidewickPlugin)

// The main window loads without QML errors over a real (in-memory) store, runs its start-up task
// and renders; the picture is saved for a person to look at.
class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void rendersTheInventory()
    {
        TestEnvironment environment;
        auto container = Persistence::makeContainer(true);
        QVERIFY(container);
        ModelContext *context = (*container)->mainContext();
        const QStringList names{QStringLiteral("上海-数据库-01"), QStringLiteral("北京-网关"),
                                QStringLiteral("build-runner-3")};
        for (qsizetype i = 0; i < names.size(); ++i) {
            auto *server = new Server;
            server->setName(names[i]);
            server->setCreatedAt(QDateTime::currentDateTimeUtc().addSecs(i));
            context->insert(server);
        }
        QVERIFY(context->save());

        TidewickApp app(std::move(*container), Preferences(environment.path("config/settings.json")));
        QQmlApplicationEngine engine;
        QList<QQmlError> warnings;
        connect(&engine, &QQmlEngine::warnings, this, [&](const QList<QQmlError> &list) { warnings << list; });
        engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Tidewick/ui/window/Main.qml")));
        QCOMPARE(engine.rootObjects().size(), 1);
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
        QVERIFY(window);
        QCOMPARE(window->objectName(), QStringLiteral("main"));
        QCOMPARE(window->size(), QSize(1200, 800));
        QCOMPARE(window->minimumSize(), QSize(940, 620));
        QVERIFY(QTest::qWaitForWindowExposed(window));

        QVERIFY(app.store()->didBootstrap());
        QCOMPARE(context->fetch<ServerGroup>()->size(), 4);
        QCOMPARE(app.store()->filteredServers().size(), 3);

        const QImage picture = window->grabWindow();
        QVERIFY(!picture.isNull());
        const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
        QDir().mkpath(folder);
        QVERIFY(picture.save(folder + QStringLiteral("/main-window.png")));
        for (const QQmlError &warning : std::as_const(warnings))
            qWarning().noquote() << warning.toString();
        QVERIFY(warnings.isEmpty());
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
