#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QWindow>

#include <memory>

class AppStore;
class ModelContainer;
class ModelContext;
class Preferences;
class QQmlEngine;
class SettingsStore;
Q_MOC_INCLUDE("app/AppStore.h")
Q_MOC_INCLUDE("app/SettingsStore.h")
Q_MOC_INCLUDE("persistence/ModelContext.h")

// The application object: holds the store, the settings and the model container for the life of
// the process and hands the same instances to every window. The desktop application built on it
// (ui/DesktopApp) adds the windows beyond the main one and the start-up; QML reaches it as the
// singleton App.
class TidewickApp : public QObject {
    Q_OBJECT
    Q_PROPERTY(AppStore *store READ store CONSTANT)
    Q_PROPERTY(SettingsStore *settings READ settings CONSTANT)
    Q_PROPERTY(ModelContext *context READ context CONSTANT)
    Q_PROPERTY(QString storeLocation READ storeLocation CONSTANT)

public:
    TidewickApp(std::unique_ptr<ModelContainer> container, Preferences preferences,
                QObject *parent = nullptr);
    ~TidewickApp() override;

    // Names, icon and Qt's own texts in Chinese, once the application object exists.
    static void prepareApplication();
    // What every engine that shows our views needs: the import path of the Tidewick module.
    static void prepareEngine(QQmlEngine &engine);

    // The running application's instance.
    static TidewickApp *instance() { return s_instance; }

    AppStore *store() const { return m_store; }
    SettingsStore *settings() const { return m_settings; }
    ModelContext *context() const;
    QString storeLocation() const;

    // Shows the settings window (created on first use) and brings it to the front.
    Q_INVOKABLE void showSettings();
    // Shows the main window again (also after it was closed) and brings it to the front.
    Q_INVOKABLE void showMainWindow();

protected:
    // The engine that made the QML singleton: the settings window is made in it too.
    void setEngine(QQmlEngine *engine) { m_engine = engine; }
    void setMainWindow(QWindow *window) { m_mainWindow = window; }
    QWindow *mainWindow() const { return m_mainWindow; }

private:
    static TidewickApp *s_instance;

    std::unique_ptr<ModelContainer> m_container;
    AppStore *m_store;
    SettingsStore *m_settings;
    QPointer<QQmlEngine> m_engine;
    QPointer<QWindow> m_settingsWindow;
    QPointer<QWindow> m_mainWindow;
};
