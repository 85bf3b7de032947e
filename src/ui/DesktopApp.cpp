/*
 * Starts the desktop application and ties its windows together. run() passes command-line commands
 * on, then opens the store before any QApplication exists, so a failure can be reported on
 * standard error and in a dialog of its own. Only then does it build the application, claim the
 * single instance, load the main QML window and route activation requests from a second launch to
 * showing that window. Quitting goes through requestQuit(), which defers to a confirmation while
 * terminal windows are live, and quitNow(). Without a tray, integrateWithDesktop() quits once no
 * window shows.
 */
#include "ui/DesktopApp.h"

#include "app/ApplicationArguments.h"
#include "app/CommandLine.h"
#include "app/FirstFrameReport.h"
#include "app/Preferences.h"
#include "app/RunningInstance.h"
#include "app/StoreFailureBox.h"
#include "models/SessionEndReason.h"
#include "persistence/ModelContainer.h"
#include "persistence/Persistence.h"
#include "ui/terminal/TerminalWindows.h"
#include "ui/tray/TrayIcon.h"

#include <QApplication>
#include <QJSEngine>
#include <QMessageBox>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <cstdio>

namespace {

// False for the offscreen and minimal platforms even when a display variable is set; otherwise
// true when either an X11 or a Wayland display is named.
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
        // run() returns here before creating its own QApplication, so this one exists only for the
        // dialog and is destroyed when the block ends.
        QApplication app(argc, argv);
        makeStoreFailureBox(message)->exec();
    }
    return 1;
}

} // namespace

DesktopApp::DesktopApp(std::unique_ptr<ModelContainer> container, Preferences preferences, QObject *parent)
    : TidewickApp(std::move(container), std::move(preferences), parent),
      m_terminalWindows(new TerminalWindows(context(), settings(), this))
{
}

DesktopApp::~DesktopApp()
{
    // The tray reads the store, which goes with the application object after this.
    m_tray.reset();
}

int DesktopApp::run(int &argc, char **argv)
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

    // create() asserts that instance() yields a DesktopApp, so this object must exist before the
    // engine loads QML that asks for the App singleton.
    DesktopApp tidewick(std::move(*container), Preferences(Preferences::defaultLocation()));
    QQmlApplicationEngine engine;
    prepareEngine(engine);
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Tidewick/ui/window/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    auto *mainWindow = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    FirstFrameReport::attach(mainWindow);
    tidewick.integrateWithDesktop(mainWindow);
    QObject::connect(&instance, &RunningInstance::activationRequested, &tidewick,
                     &DesktopApp::showMainWindow);
    return app.exec();
}

DesktopApp *DesktopApp::create(QQmlEngine *engine, QJSEngine *)
{
    auto *app = qobject_cast<DesktopApp *>(instance());
    Q_ASSERT(app);
    // The object lives on run()'s stack, so the QML engine must never delete it.
    QJSEngine::setObjectOwnership(app, QJSEngine::CppOwnership);
    app->setEngine(engine);
    app->m_terminalWindows->setEngine(engine);
    return app;
}

bool DesktopApp::requestQuit()
{
    const int live = m_terminalWindows->liveCount();
    if (live == 0)
        return true;
    showMainWindow();
    // With two live windows, for example, the text comes from quitQuestion(2); the caller gets
    // false and quits only through quitNow() after the answer.
    emit quitConfirmationRequested(TerminalWindows::quitQuestion(live));
    return false;
}

void DesktopApp::quitNow()
{
    m_terminalWindows->endAll(SessionEndReason::appQuit);
    QCoreApplication::quit();
}

void DesktopApp::integrateWithDesktop(QWindow *mainWindow)
{
    setMainWindow(mainWindow);
    if (!mainWindow)
        return;
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        // Without a tray the process ends with its last window: the main window, or the last
        // terminal window once the main window was closed.
        QGuiApplication::setQuitOnLastWindowClosed(false);
        // Closing may only hide the main window, so both signals rerun this check and quitting
        // waits until it is hidden and no terminal window is open.
        const auto quitWhenNoWindowShows = [this] {
            if (this->mainWindow() && !this->mainWindow()->isVisible() && m_terminalWindows->count() == 0)
                QCoreApplication::quit();
        };
        QObject::connect(mainWindow, &QWindow::visibleChanged, this, quitWhenNoWindowShows);
        QObject::connect(m_terminalWindows, &TerminalWindows::windowsChanged, this, quitWhenNoWindowShows);
        return;
    }
    QGuiApplication::setQuitOnLastWindowClosed(false);
    m_tray = std::make_unique<TrayIcon>(
        store(), context(),
        TrayMenu::Hooks{[this] { showMainWindow(); }, [this] { showSettings(); },
                        [this] {
                            if (requestQuit())
                                quitNow();
                        },
                        [this](Server *server) { m_terminalWindows->open(server); },
                        [this] {
                            // The tray wants plain QWindow pointers, so the terminal windows are
                            // copied into a list of the base type.
                            const QList<QQuickWindow *> open = m_terminalWindows->windows();
                            return QList<QWindow *>(open.begin(), open.end());
                        }});
}
