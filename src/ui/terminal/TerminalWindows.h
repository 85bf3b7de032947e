#pragma once

#include "models/SessionEndReason.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

class ModelContext;
class QQmlEngine;
class QQuickWindow;
class QWindow;
class Server;
class SettingsStore;
class TerminalConnection;
Q_MOC_INCLUDE("models/Server.h")
Q_MOC_INCLUDE("ui/terminal/TerminalConnection.h")
Q_MOC_INCLUDE(<QQuickWindow>)

// The terminal windows beside the main window: each owns one connection, so several sessions run
// at once, for different servers or the same one. Opens them (a new connection, or a running one
// moved out of the pane), knows which servers have one, how many still run, and lets a window go
// once it has closed. A server that is deleted takes its windows with it.
class TerminalWindows : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application holds the terminal windows.")
    Q_PROPERTY(int count READ count NOTIFY windowsChanged)

public:
    TerminalWindows(ModelContext *context, SettingsStore *settings, QObject *parent = nullptr);
    ~TerminalWindows() override;

    // The engine the windows are made in (the application's).
    void setEngine(QQmlEngine *engine);

    // "在新窗口中连接": a new connection to `server` in a new window, shown and connecting.
    Q_INVOKABLE bool open(Server *server);
    // Takes a running connection into a new window, its view and session as they are.
    bool adopt(TerminalConnection *connection);
    // A window's last step, after any confirmation: its session ends as closed by the user and the
    // window goes.
    Q_INVOKABLE void release(QQuickWindow *window);

    // Ends every window's session with `reason`; the windows stay.
    void endAll(SessionEndReason reason);

    Q_INVOKABLE bool hasWindow(Server *server) const;
    int count() const { return int(m_windows.size()); }
    // Windows whose ssh still runs (connecting or connected).
    int liveCount() const;
    // The open windows, oldest first.
    QList<QQuickWindow *> windows() const;
    static TerminalConnection *connectionOf(QQuickWindow *window);
    // Shows the window (restoring it when minimised) and brings it to the front.
    static void raise(QWindow *window);
    static bool isTerminalWindow(const QObject *object);
    // The question before quitting ends `live` running sessions.
    static QString quitQuestion(int live);

signals:
    void windowsChanged();
    // Made and about to connect (the session starts from the event loop).
    void windowOpened(QQuickWindow *window);

private:
    QQuickWindow *makeWindow(TerminalConnection *connection);
    void place(QQuickWindow *window, const Server *server) const;
    void forget(QQuickWindow *window);

    QPointer<ModelContext> m_context;
    QPointer<SettingsStore> m_settings;
    QPointer<QQmlEngine> m_engine;
    QList<QPointer<QQuickWindow>> m_windows;
    // Where each server's last window was, for the next one of that server (this run only).
    QHash<QUuid, QRect> m_lastGeometry;
};
