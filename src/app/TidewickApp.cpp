#include "app/TidewickApp.h"

#include "app/AppStore.h"
#include "app/SettingsStore.h"
#include "persistence/ModelContainer.h"
#include "persistence/ModelContext.h"

#include <QApplication>
#include <QIcon>
#include <QJSEngine>
#include <QLibraryInfo>
#include <QLocale>
#include <QQmlComponent>
#include <QTranslator>

TidewickApp *TidewickApp::s_instance = nullptr;

namespace {

constexpr int storeWatchIntervalMs = 1000;

} // namespace

TidewickApp::TidewickApp(std::unique_ptr<ModelContainer> container, Preferences preferences, QObject *parent)
    : QObject(parent), m_container(std::move(container)), m_store(new AppStore(this)),
      m_settings(new SettingsStore(std::move(preferences), this))
{
    Q_ASSERT(!s_instance);
    s_instance = this;
    m_store->observe(context());
    // The command line may import while the window runs: the window picks its changes up. The
    // watch is a timer, so it starts here, after the QApplication, never when the store opens.
    context()->watchStore(storeWatchIntervalMs);
}

TidewickApp::~TidewickApp()
{
    // The store and its queries go before the records they point at.
    delete m_store;
    s_instance = nullptr;
}

void TidewickApp::prepareApplication()
{
    QApplication::setApplicationName(QStringLiteral("Tidewick"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tidewick"));
    QGuiApplication::setDesktopFileName(QStringLiteral("dev.kelvar.tidewick"));
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/tidewick/dev.kelvar.tidewick.svg")));
    // Qt's own texts (its file dialog, the standard buttons it names for GTK's chooser) in the
    // application's language, whatever the session's.
    auto *translator = new QTranslator(qApp);
    if (translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qt"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
}

void TidewickApp::prepareEngine(QQmlEngine &engine)
{
    // Qt 6.4 does not yet look for modules in the resource tree by default.
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
}

void TidewickApp::showSettings()
{
    if (!m_settingsWindow && m_engine) {
        QQmlComponent component(m_engine,
                                QUrl(QStringLiteral("qrc:/qt/qml/Tidewick/ui/settings/SettingsWindow.qml")));
        QObject *created = component.create();
        if (!created) {
            qWarning().noquote() << component.errorString();
            return;
        }
        m_settingsWindow = qobject_cast<QWindow *>(created);
        if (!m_settingsWindow) {
            delete created;
            return;
        }
        // Nothing in QML refers to the window, so the script engine must not own it: it would
        // collect it while it is on screen. It stays with the engine, hidden when closed, and
        // shows again on the next call.
        QJSEngine::setObjectOwnership(created, QJSEngine::CppOwnership);
        created->setParent(m_engine);
    }
    if (!m_settingsWindow)
        return;
    m_settingsWindow->show();
    m_settingsWindow->raise();
    m_settingsWindow->requestActivate();
}

void TidewickApp::showMainWindow()
{
    if (!m_mainWindow)
        return;
    if (m_mainWindow->visibility() == QWindow::Minimized)
        m_mainWindow->showNormal();
    else
        m_mainWindow->show();
    m_mainWindow->raise();
    m_mainWindow->requestActivate();
}

ModelContext *TidewickApp::context() const
{
    return m_container->mainContext();
}

QString TidewickApp::storeLocation() const
{
    return m_container->storeLocation();
}
