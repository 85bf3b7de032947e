/*
 * Keeps the terminal windows, each made from a QML component with its connection passed in as an
 * initial property. makeWindow gives the window to the engine and the connection to the window,
 * places it and lists it, and drops it from the list when the window is destroyed or its server
 * is. release, endAll and the counting methods reach each window's session back through that
 * property. A released window's geometry is kept under its server's id, so the next window of that
 * server opens at the same size and place.
 */
#include "ui/terminal/TerminalWindows.h"

#include "app/SettingsStore.h"
#include "app/TerminalSessionModel.h"
#include "models/Server.h"
#include "persistence/ModelContext.h"
#include "ui/terminal/TerminalConnection.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

namespace {

// A new window steps this far from the one before, so that none hides another exactly.
const QPoint cascadeStep(28, 28);

} // namespace

TerminalWindows::TerminalWindows(ModelContext *context, SettingsStore *settings, QObject *parent)
    : QObject(parent), m_context(context), m_settings(settings)
{
}

TerminalWindows::~TerminalWindows() = default;

void TerminalWindows::setEngine(QQmlEngine *engine)
{
    m_engine = engine;
}

bool TerminalWindows::open(Server *server)
{
    if (!server || !m_settings)
        return false;
    TerminalConnection *connection =
        TerminalConnection::open(m_engine, server, m_context, m_settings->connectTimeoutSeconds(), nullptr);
    if (!connection)
        return false;
    // The connection was opened with no parent, so nothing else would delete it when no window
    // takes it.
    if (!makeWindow(connection)) {
        delete connection;
        return false;
    }
    return true;
}

bool TerminalWindows::adopt(TerminalConnection *connection)
{
    return connection && makeWindow(connection);
}

QQuickWindow *TerminalWindows::makeWindow(TerminalConnection *connection)
{
    // Without an engine from setEngine no window can be made: open and adopt return false, and
    // adopt leaves the connection with its caller.
    if (!m_engine)
        return nullptr;
    QQmlComponent component(m_engine,
                            QUrl(QStringLiteral("qrc:/qt/qml/Tidewick/ui/terminal/TerminalWindow.qml")));
    QObject *created = component.createWithInitialProperties(
        {{QStringLiteral("connection"), QVariant::fromValue(connection)}});
    auto *window = qobject_cast<QQuickWindow *>(created);
    if (!window) {
        qWarning().noquote() << component.errorString();
        delete created;
        return nullptr;
    }
    // Nothing in QML refers to the window: the script engine must not collect it while it shows.
    // It goes with the engine at the latest, taking its connection along.
    QJSEngine::setObjectOwnership(window, QJSEngine::CppOwnership);
    static_cast<QObject *>(window)->setParent(m_engine);
    // As the window's child, the connection is no longer a child of the pane controller, so the
    // pane's destruction no longer ends the session.
    connection->setParent(window);
    place(window, connection->server());
    m_windows.append(window);
    // forget also runs when the window is destroyed by other means, so the list and count stay
    // current.
    connect(window, &QObject::destroyed, this, [this, window] { forget(window); });
    // A deleted server takes its windows along; its records go with it.
    QPointer<QQuickWindow> guarded(window);
    // The window is the context object, so this handler is disconnected once the window is
    // destroyed.
    connect(connection->server(), &QObject::destroyed, window, [this, guarded] {
        if (guarded)
            release(guarded);
    });
    emit windowOpened(window);
    emit windowsChanged();
    raise(window);
    return window;
}

// A remembered geometry gives both size and place; otherwise the window goes one step past the
// newest open window, and the first window, with nothing remembered, is left where the desktop
// puts it. For example, the newest at (100,100) gives (128,128); if another window sits there
// already, the loop moves on to (156,156).
void TerminalWindows::place(QQuickWindow *window, const Server *server) const
{
    const QRect remembered = m_lastGeometry.value(server->id());
    QPoint at;
    if (remembered.isValid()) {
        window->resize(remembered.size());
        at = remembered.topLeft();
    } else if (const QList<QQuickWindow *> open = windows(); !open.isEmpty())
        at = open.last()->position() + cascadeStep;
    else
        return; // the first one goes where the desktop puts new windows
    const QList<QQuickWindow *> open = windows();
    while (std::any_of(open.begin(), open.end(),
                       [at](const QQuickWindow *other) { return other->position() == at; }))
        at += cascadeStep;
    window->setPosition(at);
}

// The geometry is saved before the session ends. Hiding the window removes it at once, while
// deleteLater waits for the event loop, so a call from the window's own handlers does not delete
// it under them.
void TerminalWindows::release(QQuickWindow *window)
{
    if (!window || !m_windows.contains(window))
        return;
    if (TerminalConnection *connection = connectionOf(window)) {
        if (const Server *server = connection->server())
            m_lastGeometry.insert(server->id(), window->geometry());
        connection->close();
    }
    forget(window);
    window->hide();
    window->deleteLater();
}

void TerminalWindows::forget(QQuickWindow *window)
{
    // removeAll returns how many entries went, so windowsChanged fires only while the window was
    // still listed; release followed by its destroyed signal notifies once.
    if (m_windows.removeAll(window) > 0)
        emit windowsChanged();
}

void TerminalWindows::endAll(SessionEndReason reason)
{
    for (QQuickWindow *window : windows()) {
        if (TerminalConnection *connection = connectionOf(window))
            connection->session()->stop(reason);
    }
}

bool TerminalWindows::hasWindow(Server *server) const
{
    const QList<QQuickWindow *> open = windows();
    return server && std::any_of(open.begin(), open.end(), [server](QQuickWindow *window) {
               const TerminalConnection *connection = connectionOf(window);
               return connection && connection->server() == server;
           });
}

int TerminalWindows::liveCount() const
{
    const QList<QQuickWindow *> open = windows();
    return int(std::count_if(open.begin(), open.end(), [](QQuickWindow *window) {
        const TerminalConnection *connection = connectionOf(window);
        return connection && connection->isLive();
    }));
}

QList<QQuickWindow *> TerminalWindows::windows() const
{
    QList<QQuickWindow *> open;
    for (const QPointer<QQuickWindow> &window : m_windows) {
        if (window)
            open.append(window);
    }
    return open;
}

TerminalConnection *TerminalWindows::connectionOf(QQuickWindow *window)
{
    return window ? window->property("connection").value<TerminalConnection *>() : nullptr;
}

void TerminalWindows::raise(QWindow *window)
{
    if (!window)
        return;
    if (window->visibility() == QWindow::Minimized)
        window->showNormal();
    else
        window->show();
    window->raise();
    window->requestActivate();
}

bool TerminalWindows::isTerminalWindow(const QObject *object)
{
    return object && object->isWindowType() && object->objectName() == QLatin1StringView("terminalWindow");
}

QString TerminalWindows::quitQuestion(int live)
{
    return QString::number(live) + QStringLiteral(" 个连接仍在进行，退出将全部断开。");
}
