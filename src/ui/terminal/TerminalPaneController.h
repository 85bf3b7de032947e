#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class AppStore;
class ModelContext;
class Server;
class TerminalConnection;
class TerminalSessionModel;
class TerminalWindows;
Q_MOC_INCLUDE("app/AppStore.h")
Q_MOC_INCLUDE("persistence/ModelContext.h")
Q_MOC_INCLUDE("models/Server.h")
Q_MOC_INCLUDE("ui/terminal/TerminalConnection.h")
Q_MOC_INCLUDE("app/TerminalSessionModel.h")
Q_MOC_INCLUDE("ui/terminal/TerminalWindows.h")

// The session side of one terminal pane: opens the connection of its server once, ends it as
// closed by the user when the pane goes (unless it moved to a window of its own first), closes the
// pane on Ctrl+Shift+W from any of the application's windows but the terminal windows, and
// copies the screen.
class TerminalPaneController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(TerminalWindows *windows MEMBER m_windows NOTIFY windowsChanged)
    Q_PROPERTY(TerminalConnection *connection READ connection NOTIFY connectionChanged)
    Q_PROPERTY(TerminalSessionModel *session READ session NOTIFY connectionChanged)

public:
    explicit TerminalPaneController(QObject *parent = nullptr);
    ~TerminalPaneController() override;

    AppStore *store() const { return m_store; }
    void setStore(AppStore *store);
    TerminalConnection *connection() const { return m_connection; }
    TerminalSessionModel *session() const;

    // Opens the connection once; later calls keep the first one.
    Q_INVOKABLE void createSession(Server *server, ModelContext *context, int connectTimeout);
    // Sets the store's terminal server to none, which removes the pane.
    Q_INVOKABLE void closePane();
    // Hands the running session, screen and scrollback included, to a terminal window of its own,
    // then closes the pane. Nothing reconnects.
    Q_INVOKABLE void moveToWindow();
    // "已复制终端内容", or "终端暂无内容" leaving the clipboard as it was.
    Q_INVOKABLE void copyTerminal();

signals:
    void storeChanged();
    void windowsChanged();
    void connectionChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<AppStore> m_store;
    QPointer<TerminalWindows> m_windows;
    QPointer<TerminalConnection> m_connection;
};
