#pragma once

#include "ui/tray/TrayMenu.h"

#include <QSystemTrayIcon>

// The tray icon with its menu; clicking the icon itself brings the main window to the front.
class TrayIcon : public QObject {
    Q_OBJECT

public:
    TrayIcon(AppStore *store, ModelContext *context, TrayMenu::Hooks hooks, QObject *parent = nullptr);

private:
    TrayMenu m_menu;
    QSystemTrayIcon m_icon;
};
