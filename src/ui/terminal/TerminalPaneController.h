#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class AppStore;
class ModelContext;
class Server;
class TerminalSessionModel;
Q_MOC_INCLUDE("AppStore.h")
Q_MOC_INCLUDE("ModelContext.h")
Q_MOC_INCLUDE("Server.h")
Q_MOC_INCLUDE("TerminalSessionModel.h")

// The session side of one terminal pane: creates the session of its server once, ends it with
// "userClosed" when the pane goes and with "appQuit" when the application quits, closes the pane
// on Ctrl+Shift+W from any of the application's windows while it exists, copies the screen, and
// gives the footer its status.
class TerminalPaneController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(TerminalSessionModel *session READ session NOTIFY sessionChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusChanged)
    Q_PROPERTY(QColor statusColor READ statusColor NOTIFY statusChanged)
    Q_PROPERTY(bool canRetry READ canRetry NOTIFY statusChanged)

public:
    explicit TerminalPaneController(QObject *parent = nullptr);
    ~TerminalPaneController() override;

    AppStore *store() const { return m_store; }
    void setStore(AppStore *store);
    TerminalSessionModel *session() const { return m_session; }
    QString statusText() const;
    QColor statusColor() const;
    bool canRetry() const;

    // Creates the session once; later calls keep the first one.
    Q_INVOKABLE void createSession(Server *server, ModelContext *context, int connectTimeout);
    // Sets the store's terminal server to none, which removes the pane.
    Q_INVOKABLE void closePane();
    // "已复制终端内容", or "终端暂无内容" leaving the clipboard as it was.
    Q_INVOKABLE void copyTerminal();
    // The terminal's bell.
    Q_INVOKABLE void beep() const;

signals:
    void storeChanged();
    void sessionChanged();
    void statusChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString phase() const;

    QPointer<AppStore> m_store;
    QPointer<TerminalSessionModel> m_session;
};
