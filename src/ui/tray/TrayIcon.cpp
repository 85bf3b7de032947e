/*
 * Attaches the tray menu as the icon's context menu and shows the icon; only a Trigger activation
 * calls the main-window hook, copied when the icon is made.
 */
#include "ui/tray/TrayIcon.h"

TrayIcon::TrayIcon(AppStore *store, ModelContext *context, TrayMenu::Hooks hooks, QObject *parent)
    : QObject(parent), m_menu(store, context, hooks)
{
    m_icon.setIcon(QIcon(QStringLiteral(":/tidewick/dev.kelvar.tidewick.svg")));
    m_icon.setToolTip(QStringLiteral("Tidewick"));
    m_icon.setContextMenu(m_menu.menu());
    connect(&m_icon, &QSystemTrayIcon::activated, this, [present = hooks.presentMainWindow](auto reason) {
        if (reason == QSystemTrayIcon::Trigger)
            present();
    });
    m_icon.show();
}
