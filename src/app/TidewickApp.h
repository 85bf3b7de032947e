#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

#include <memory>

class AppStore;
class ModelContainer;
class ModelContext;
class Preferences;
class QJSEngine;
class QQmlEngine;
class SettingsStore;
class TerminalWindows;
class TrayIcon;
Q_MOC_INCLUDE("app/AppStore.h")
Q_MOC_INCLUDE("persistence/ModelContext.h")
Q_MOC_INCLUDE("app/SettingsStore.h")
Q_MOC_INCLUDE("ui/terminal/TerminalWindows.h")

// The application object: holds the store, the settings and the model container for the life of
// the process and hands the same instances to every window. QML reaches it as the singleton App.
class TidewickApp : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(App)
    QML_SINGLETON
    Q_PROPERTY(AppStore *store READ store CONSTANT)
    Q_PROPERTY(SettingsStore *settings READ settings CONSTANT)
    Q_PROPERTY(ModelContext *context READ context CONSTANT)
    Q_PROPERTY(QString storeLocation READ storeLocation CONSTANT)
    Q_PROPERTY(TerminalWindows *terminalWindows READ terminalWindows CONSTANT)

public:
    TidewickApp(std::unique_ptr<ModelContainer> container, Preferences preferences,
                QObject *parent = nullptr);
    ~TidewickApp() override;

    // The whole life of the process: open the store (or report why not), show the main window.
    static int run(int &argc, char **argv);

    // Names, icon and Qt's own texts in Chinese, once the application object exists.
    static void prepareApplication();
    // What every engine that shows our views needs: the import path of the Tidewick module.
    static void prepareEngine(QQmlEngine &engine);

    // The running application's instance, for QML.
    static TidewickApp *create(QQmlEngine *, QJSEngine *);
    static TidewickApp *instance() { return s_instance; }

    AppStore *store() const { return m_store; }
    SettingsStore *settings() const { return m_settings; }
    ModelContext *context() const;
    QString storeLocation() const;
    TerminalWindows *terminalWindows() const { return m_terminalWindows; }

    // Shows the settings window (created on first use) and brings it to the front.
    Q_INVOKABLE void showSettings();
    // Shows the main window again (also after it was closed) and brings it to the front.
    Q_INVOKABLE void showMainWindow();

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
    static TidewickApp *s_instance;

    std::unique_ptr<ModelContainer> m_container;
    AppStore *m_store;
    SettingsStore *m_settings;
    TerminalWindows *m_terminalWindows;
    QPointer<QQmlEngine> m_engine;
    QPointer<QWindow> m_settingsWindow;
    QPointer<QWindow> m_mainWindow;
    std::unique_ptr<TrayIcon> m_tray;
};
