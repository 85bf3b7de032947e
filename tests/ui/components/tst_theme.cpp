/*
 * Checks that Appearance's dark flag follows the appearance setting and the desktop's portal
 * colour scheme. It also checks that darkChanged fires only when the effective result changes, and
 * that Theme colours seen from QML resolve to the light or dark value. The first two tests build
 * Appearance over a SettingsStore and a DesktopColorScheme. The colour test builds a whole
 * DesktopApp and a QML engine prepared by TidewickApp::prepareEngine, then reads Theme.<property>
 * through a one-line component.
 */
#include "TestEnvironment.h"
#include "app/Preferences.h"
#include "app/SettingsStore.h"
#include "persistence/ModelContainer.h"
#include "persistence/Persistence.h"
#include "ui/DesktopApp.h"
#include "ui/components/Appearance.h"
#include "ui/components/DesktopColorScheme.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

// Imports the statically linked QML plugin, so that "import Tidewick" resolves in the engines
// created below.
Q_IMPORT_QML_PLUGIN(TidewickPlugin)

// The windows' appearance: the setting decides, and "system" follows the desktop's preference
// live; the theme's colours resolve against it.
class TestTheme : public QObject {
    Q_OBJECT

private slots:
    void appearanceFollowsSettingAndDesktop_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<uint>("portalScheme");
        QTest::addColumn<bool>("dark");
        // Raw portal values as these rows use them: 1 pairs with a desktop preferring dark, 2 with
        // one preferring light.
        QTest::addRow("system, desktop prefers dark") << "system" << 1u << true;
        QTest::addRow("system, desktop prefers light") << "system" << 2u << false;
        QTest::addRow("dark overrides a light desktop") << "dark" << 2u << true;
        QTest::addRow("light overrides a dark desktop") << "light" << 1u << false;
    }
    void appearanceFollowsSettingAndDesktop()
    {
        QFETCH(QString, setting);
        QFETCH(uint, portalScheme);
        QFETCH(bool, dark);
        TestEnvironment environment;
        // Each row builds its own TestEnvironment and a SettingsStore over its settings file.
        SettingsStore settings(Preferences(environment.path("config/settings.json")));
        settings.setAppearance(fromRawValue<AppearanceMode>(setting));
        DesktopColorScheme desktop;
        desktop.applyPortalScheme(portalScheme);
        Appearance appearance(&settings, &desktop);
        QCOMPARE(appearance.dark(), dark);
    }

    void systemAppearanceChangesLive()
    {
        TestEnvironment environment;
        SettingsStore settings(Preferences(environment.path("config/settings.json")));
        DesktopColorScheme desktop;
        desktop.applyPortalScheme(uint(DesktopColorScheme::PortalScheme::preferLight));
        Appearance appearance(&settings, &desktop);
        // The spy is attached after the initial light scheme is applied, so only the changes that
        // follow are counted.
        QSignalSpy changed(&appearance, &Appearance::darkChanged);

        desktop.applyPortalScheme(uint(DesktopColorScheme::PortalScheme::preferDark));
        QVERIFY(appearance.dark());
        settings.setAppearance(fromRawValue<AppearanceMode>(QStringLiteral("light")));
        QVERIFY(!appearance.dark());
        desktop.applyPortalScheme(uint(DesktopColorScheme::PortalScheme::preferLight));
        // Traced: light to dark under "system" emits once, and forcing "light" emits a second
        // time; the last desktop change leaves dark unchanged.
        QCOMPARE(changed.count(), 2); // the desktop's change under a forced setting is not seen
    }

    void themeColoursResolveAgainstTheAppearance_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QColor>("expected");
        QTest::addRow("accent, dark") << "dark"
                                      << "accent" << QColor("#3ECFBF");
        QTest::addRow("accent, light") << "light"
                                       << "accent" << QColor("#0F9F92");
        QTest::addRow("production, dark") << "dark"
                                          << "production" << QColor("#FF6B5E");
        QTest::addRow("staging, light") << "light"
                                        << "staging" << QColor("#D98709");
        QTest::addRow("window, dark") << "dark"
                                      << "windowBackground" << QColor("#2B2B2B");
        QTest::addRow("secondary text, light") << "light"
                                               << "secondary" << QColor::fromRgbF(0, 0, 0, 0.60);
        QTest::addRow("secondary text, dark") << "dark"
                                              << "secondary" << QColor::fromRgbF(1, 1, 1, 0.62);
        QTest::addRow("hairline, dark") << "dark"
                                        << "hairline" << QColor::fromRgbF(1, 1, 1, 0.09);
    }
    void themeColoursResolveAgainstTheAppearance()
    {
        QFETCH(QString, setting);
        QFETCH(QString, property);
        QFETCH(QColor, expected);
        TestEnvironment environment;
        auto container = Persistence::makeContainer(true);
        // QVERIFY stops the row before a missing container would be dereferenced.
        QVERIFY(container);
        DesktopApp app(std::move(*container), Preferences(environment.path("config/settings.json")));
        // The setting starts opposite to the row's: the "dark" row starts at light. The probe is
        // then created under the other appearance, so the later change proves a live update rather
        // than an initial read.
        app.settings()->setAppearance(fromRawValue<AppearanceMode>(
            setting == u"dark" ? QStringLiteral("light") : QStringLiteral("dark")));

        QQmlEngine engine;
        TidewickApp::prepareEngine(engine);
        QQmlComponent component(&engine);
        // The component has an empty URL, and its property binds to the Theme member named by the
        // row, for example Theme.accent.
        component.setData(
            QStringLiteral("import QtQuick\nimport Tidewick\nQtObject { property color value: Theme.%1 }")
                .arg(property)
                .toUtf8(),
            QUrl());
        std::unique_ptr<QObject> probe(component.create());
        // On failure the message carries the component's errors, such as an unknown Theme member.
        QVERIFY2(probe, qPrintable(component.errorString()));
        // The setting changes while the window is open: the colour follows.
        app.settings()->setAppearance(fromRawValue<AppearanceMode>(setting));
        const QColor actual = probe->property("value").value<QColor>();
        // rgb() drops alpha, so alpha is compared on its own with a 0.01 margin. This lets
        // translucent values like 0.62 survive 8-bit storage (158/255 ≈ 0.6196).
        QCOMPARE(actual.rgb(), expected.rgb());
        QVERIFY(qAbs(actual.alphaF() - expected.alphaF()) < 0.01);
    }
};

QTEST_MAIN(TestTheme)
#include "tst_theme.moc"
