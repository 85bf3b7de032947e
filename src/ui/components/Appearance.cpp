/*
 * Keeps one dark flag in step with the appearance setting and, in system mode, with the desktop's
 * preference. Both sources' change signals rerun update(), which emits darkChanged only when the
 * flag flips.
 */
#include "ui/components/Appearance.h"

#include "app/SettingsStore.h"
#include "app/TidewickApp.h"
#include "ui/components/DesktopColorScheme.h"

#include <QQmlEngine>

Appearance::Appearance(SettingsStore *settings, DesktopColorScheme *desktop, QObject *parent)
    : QObject(parent), m_settings(settings), m_desktop(desktop)
{
    if (settings)
        connect(settings, &SettingsStore::appearanceChanged, this, &Appearance::update);
    if (desktop)
        connect(desktop, &DesktopColorScheme::prefersDarkChanged, this, &Appearance::update);
    update();
}

// The QML instance gets its own DesktopColorScheme, parented to it and connected here, because the
// constructor was given a null desktop.
Appearance *Appearance::create(QQmlEngine *engine, QJSEngine *)
{
    TidewickApp *app = TidewickApp::instance();
    auto *appearance = new Appearance(app ? app->settings() : nullptr, nullptr, engine);
    appearance->m_desktop = new DesktopColorScheme(appearance);
    connect(appearance->m_desktop, &DesktopColorScheme::prefersDarkChanged, appearance, &Appearance::update);
    appearance->update();
    return appearance;
}

void Appearance::update()
{
    const AppearanceMode mode = m_settings ? m_settings->appearance() : AppearanceMode::system;
    bool dark = false;
    switch (mode) {
    case AppearanceMode::dark:
        dark = true;
        break;
    case AppearanceMode::light:
        dark = false;
        break;
    case AppearanceMode::system:
        dark = m_desktop && m_desktop->prefersDark();
        break;
    }
    // A setting change that keeps the same result does not notify QML.
    if (m_dark == dark)
        return;
    m_dark = dark;
    emit darkChanged();
}
