#include "FullListener.h"
#include "LocalListener.h"
#include "WindowFixture.h"

#include <QAccessible>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(TidewickPlugin)

// "检测全部" in the real window: reached with the keyboard, named for a screen reader, its progress
// while it runs, "停止", and the "在线" filter over the results. Every server is on 127.0.0.1:
// listening, refused, or on a full queue that holds its probe until the timeout.
class TestProbeAllView : public QObject {
    Q_OBJECT

    static QString textOf(WindowFixture &window, const QString &objectName)
    {
        QQuickItem *item = window.findVisible(objectName);
        return item ? item->property("text").toString() : QString();
    }
    static QString spokenName(QQuickItem *item)
    {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(item);
        return accessible ? accessible->text(QAccessible::Name) : QString();
    }

private slots:
    void probeTheListedServers_data()
    {
        QTest::addColumn<QString>("appearance");
        QTest::newRow("light") << QStringLiteral("light");
        QTest::newRow("dark") << QStringLiteral("dark");
    }
    void probeTheListedServers()
    {
        QFETCH(QString, appearance);
        LocalListener listening(true);
        LocalListener refusing(false);
        FullListener full;
        QVERIFY(full.port() != 0);
        WindowFixture window(
            [&](ModelContext *context) {
                const int ports[] = {listening.port(), refusing.port(), full.port()};
                for (int i = 0; i < 24; ++i) {
                    auto *server = new Server;
                    server->setName(QStringLiteral("节点-%1").arg(i + 1, 2, 10, QLatin1Char('0')));
                    server->setHost(QStringLiteral("127.0.0.1"));
                    server->setPort(ports[i % 3]);
                    server->setCreatedAt(QDateTime(QDate(2026, 1, 1), QTime(8, 0)).addSecs(i));
                    context->insert(server);
                }
            },
            appearance);
        QVERIFY(window.show());
        QQuickItem *button = window.findVisible(QStringLiteral("probeAllButton"));
        QVERIFY(button);
        QCOMPARE(spokenName(button), QStringLiteral("检测全部"));
        QVERIFY(!window.findVisible(QStringLiteral("probeAllProgress")));
        QVERIFY(!window.grab(QStringLiteral("sidebar-probe-all-idle-") + appearance).isEmpty());

        // Tab reaches the button; Space presses it.
        for (int step = 0; step < 60 && window.window()->activeFocusItem() != button; ++step)
            window.key(Qt::Key_Tab);
        QCOMPARE(window.window()->activeFocusItem(), button);
        window.key(Qt::Key_Space);
        QCOMPARE(spokenName(button), QStringLiteral("停止"));
        QTRY_VERIFY(
            textOf(window, QStringLiteral("probeAllProgress")).startsWith(QStringLiteral("正在检测 ")));
        // The listening and refused ones answer at once; those on the full queue wait.
        QTRY_COMPARE(textOf(window, QStringLiteral("probeAllProgress")), QStringLiteral("正在检测 16/24"));
        QVERIFY(!window.grab(QStringLiteral("sidebar-probe-all-probing-") + appearance).isEmpty());

        window.key(Qt::Key_Space);
        QCOMPARE(spokenName(button), QStringLiteral("检测全部"));
        QVERIFY(!window.findVisible(QStringLiteral("probeAllProgress")));

        // The "在线" filter lists the servers that answered.
        window.click(window.findVisible(QStringLiteral("quickFilter:online")));
        QTRY_COMPARE(textOf(window, QStringLiteral("listCount")), QStringLiteral("8"));
        QVERIFY(!window.grab(QStringLiteral("sidebar-probe-all-after-") + appearance).isEmpty());
        for (const QQmlError &warning : window.warnings())
            qWarning().noquote() << warning.toString();
        QVERIFY(window.warnings().isEmpty());
    }
};

QTEST_MAIN(TestProbeAllView)
#include "tst_probeallview.moc"
