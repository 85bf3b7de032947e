#pragma once

#include "app/TidewickApp.h"

#include <QtQml/qqmlregistration.h>

class QJSEngine;
class TerminalWindows;
class TrayIcon;
Q_MOC_INCLUDE("ui/terminal/TerminalWindows.h")

// The application on the desktop: the application object with the windows beyond the main one
// (terminal windows, the tray icon), quitting while sessions run, and the start-up from launch
// to the main window. QML reaches it as the singleton App.
class DesktopApp : public TidewickApp {
    Q_OBJECT
    QML_NAMED_ELEMENT(App)
    QML_SINGLETON
    Q_PROPERTY(TerminalWindows *terminalWindows READ terminalWindows CONSTANT)

public:
    DesktopApp(std::unique_ptr<ModelContainer> container, Preferences preferences, QObject *parent = nullptr);
    ~DesktopApp() override;

    // The whole life of the process: open the store (or report why not), hand over to a running
    // instance or show the main window.
    static int run(int &argc, char **argv);

    // The running application's instance, for QML.
    static DesktopApp *create(QQmlEngine *engine, QJSEngine *);

    TerminalWindows *terminalWindows() const { return m_terminalWindows; }

    // "退出 Tidewick" from the menu, the tray or Ctrl+Q: true when nothing runs in a terminal
    // window and the caller may quit at once; else the main window shows and asks once
    // (quitConfirmationRequested).
    Q_INVOKABLE bool requestQuit();
    // Quits now: the terminal windows' sessions end as ended by quitting, so that their windows
    // close without asking.
    Q_INVOKABLE void quitNow();

    // The tray icon where the desktop has a tray: closing the main window then only hides it.
    // Without a tray the app ends when its last window closes (the main window, or the last
    // terminal window after it), so no invisible process is left behind.
    void integrateWithDesktop(QWindow *mainWindow);

signals:
    // The main window asks before quitting ends the running sessions of terminal windows.
    void quitConfirmationRequested(const QString &message);

private:
    TerminalWindows *m_terminalWindows;
    std::unique_ptr<TrayIcon> m_tray;
};
