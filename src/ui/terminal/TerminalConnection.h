#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

class ModelContext;
class QQmlEngine;
class Server;
class TerminalSessionModel;
class TerminalView;
Q_MOC_INCLUDE("models/Server.h")
Q_MOC_INCLUDE("app/TerminalSessionModel.h")

// One terminal session with the view that shows it. The view belongs to the connection, not to
// the pane or window that shows it, so the running session moves between them with its screen
// and scrollback. Destroying the connection ends its session as closed by the user; quitting the
// application ends it with its own reason (the session sees to that).
class TerminalConnection : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the pane or the terminal windows.")
    Q_PROPERTY(Server *server READ server CONSTANT)
    Q_PROPERTY(TerminalSessionModel *session READ session CONSTANT)
    Q_PROPERTY(QQuickItem *view READ view CONSTANT)
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusChanged)
    Q_PROPERTY(QColor statusColor READ statusColor NOTIFY statusChanged)
    Q_PROPERTY(bool canRetry READ canRetry NOTIFY statusChanged)
    // ssh runs: starting, authenticating or connected. Ending such a session asks first.
    Q_PROPERTY(bool isLive READ isLive NOTIFY statusChanged)

public:
    // The view comes from the engine's TerminalScreen component; null when it cannot be made.
    static TerminalConnection *open(QQmlEngine *engine, Server *server, ModelContext *context,
                                    int connectTimeout, QObject *parent);
    ~TerminalConnection() override;

    Server *server() const;
    TerminalSessionModel *session() const { return m_session; }
    QQuickItem *view() const { return m_view; }
    QString statusText() const;
    QColor statusColor() const;
    bool canRetry() const;
    bool isLive() const;

    // Puts the screen's text on the clipboard; false (the clipboard unchanged) when it is blank.
    Q_INVOKABLE bool copyToClipboard() const;
    // Ends the session as closed by the user.
    Q_INVOKABLE void close();

signals:
    void statusChanged();

private:
    TerminalConnection(TerminalSessionModel *session, TerminalView *view, QObject *parent);
    QString phase() const;

    TerminalSessionModel *m_session;
    QPointer<QQuickItem> m_view;
};
