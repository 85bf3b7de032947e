#include "app/TidewickApp.h"

#include "app/AppStore.h"
#include "app/ApplicationArguments.h"
#include "app/CommandLine.h"
#include "app/FirstFrameReport.h"
#include "app/RunningInstance.h"
#include "app/SettingsStore.h"
#include "app/StoreFailureBox.h"
#include "models/SessionEndReason.h"
#include "persistence/ModelContainer.h"
#include "persistence/ModelContext.h"
#include "persistence/Persistence.h"
#include "ui/terminal/TerminalWindows.h"
#include "ui/tray/TrayIcon.h"

#include <QApplication>
#include <QIcon>
#include <QJSEngine>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QTranslator>

#include <cstdio>

TidewickApp *TidewickApp::s_instance = nullptr;

namespace {

constexpr int storeWatchIntervalMs = 1000;

bool hasDisplay()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.startsWith("offscreen") || platform.startsWith("minimal"))
        return false;
    return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

// Without its store the application cannot run: say why on standard error and, when there is a
// screen to show it on, in a message dialog.
int reportUnopenableStore(int &argc, char **argv, const StoreError &error)
{
    const QString message = QStringLiteral("无法打开本地数据库：") + error.description();
    std::fputs(message.toUtf8().append('\n').constData(), stderr);
    if (hasDisplay()) {
        QApplication app(argc, argv);
        makeStoreFailureBox(message)->exec();
    }
    return 1;
}

} // namespace

TidewickApp::TidewickApp(std::unique_ptr<ModelContainer> container, Preferences preferences, QObject *parent)
    : QObject(parent), m_container(std::move(container)), m_store(new AppStore(this)),
      m_settings(new SettingsStore(std::move(preferences), this)),
      m_terminalWindows(new TerminalWindows(m_container->mainContext(), m_settings, this))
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
    // The tray reads the store; the store and its queries go before the records they point at.
    m_tray.reset();
    delete m_store;
    s_instance = nullptr;
}

int TidewickApp::run(int &argc, char **argv)
{
    if (CommandLine::isCommand(argc, argv))
        return CommandLine::run(argc, argv);

    auto container = Persistence::makeContainer(false);
    if (!container)
        return reportUnopenableStore(argc, argv, container.error());

    ApplicationArguments arguments(argc, argv);
    QApplication app(arguments.count(), arguments.values());
    arguments.applicationCreated();
    prepareApplication();

    // A second launch brings the running window to the front instead of opening another.
    RunningInstance instance;
    if (!instance.claim())
        return 0;

    TidewickApp tidewick(std::move(*container), Preferences(Preferences::defaultLocation()));
    QQmlApplicationEngine engine;
    prepareEngine(engine);
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Tidewick/ui/window/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    auto *mainWindow = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    FirstFrameReport::attach(mainWindow);
    tidewick.integrateWithDesktop(mainWindow);
    QObject::connect(&instance, &RunningInstance::activationRequested, &tidewick,
                     &TidewickApp::showMainWindow);
    return app.exec();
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

TidewickApp *TidewickApp::create(QQmlEngine *engine, QJSEngine *)
{
    QJSEngine::setObjectOwnership(s_instance, QJSEngine::CppOwnership);
    s_instance->m_engine = engine;
    s_instance->m_terminalWindows->setEngine(engine);
    return s_instance;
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

bool TidewickApp::requestQuit()
{
    const int live = m_terminalWindows->liveCount();
    if (live == 0)
        return true;
    showMainWindow();
    emit quitConfirmationRequested(TerminalWindows::quitQuestion(live));
    return false;
}

void TidewickApp::quitNow()
{
    m_terminalWindows->endAll(SessionEndReason::appQuit);
    QCoreApplication::quit();
}

void TidewickApp::integrateWithDesktop(QWindow *mainWindow)
{
    m_mainWindow = mainWindow;
    if (!mainWindow)
        return;
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        // Without a tray the process ends with its last window: the main window, or the last
        // terminal window once the main window was closed.
        QGuiApplication::setQuitOnLastWindowClosed(false);
        const auto quitWhenNoWindowShows = [this] {
            if (m_mainWindow && !m_mainWindow->isVisible() && m_terminalWindows->count() == 0)
                QCoreApplication::quit();
        };
        QObject::connect(mainWindow, &QWindow::visibleChanged, this, quitWhenNoWindowShows);
        QObject::connect(m_terminalWindows, &TerminalWindows::windowsChanged, this, quitWhenNoWindowShows);
        return;
    }
    QGuiApplication::setQuitOnLastWindowClosed(false);
    m_tray = std::make_unique<TrayIcon>(
        m_store, context(),
        TrayMenu::Hooks{[this] { showMainWindow(); }, [this] { showSettings(); },
                        [this] {
                            if (requestQuit())
                                quitNow();
                        },
                        [this](Server *server) { m_terminalWindows->open(server); },
                        [this] {
                            const QList<QQuickWindow *> open = m_terminalWindows->windows();
                            return QList<QWindow *>(open.begin(), open.end());
                        }});
}

ModelContext *TidewickApp::context() const
{
    return m_container->mainContext();
}

QString TidewickApp::storeLocation() const
{
    return m_container->storeLocation();
}
