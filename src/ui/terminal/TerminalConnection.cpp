/*
 * Pairs a TerminalSessionModel with a TerminalView created from QML. open builds both, and the
 * constructor parents both to the connection, sends the view's input and size changes to the
 * session, and turns session phase changes into statusChanged. The status getters pass the
 * session's phase through TerminalStatus. Destruction stops the session and then deletes the view,
 * whichever window holds it.
 */
#include "ui/terminal/TerminalConnection.h"

#include "app/TerminalSessionModel.h"
#include "models/Server.h"
#include "models/SessionEndReason.h"
#include "persistence/ModelContext.h"
#include "terminal/TerminalView.h"
#include "ui/terminal/TerminalStatus.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

TerminalConnection *TerminalConnection::open(QQmlEngine *engine, Server *server, ModelContext *context,
                                             int connectTimeout, QObject *parent)
{
    // Any missing input gives no connection, and nothing is created.
    if (!engine || !server || !context)
        return nullptr;
    // Made in the engine's own context, not the pane's: the view outlives the pane it first
    // shows in when its session moves to a window.
    QQmlComponent component(engine,
                            QUrl(QStringLiteral("qrc:/qt/qml/Tidewick/ui/terminal/TerminalScreen.qml")));
    QObject *created = component.create();
    // A failed component, or a root that is not a TerminalView, is logged and discarded.
    auto *view = qobject_cast<TerminalView *>(created);
    if (!view) {
        qWarning().noquote() << component.errorString();
        delete created;
        return nullptr;
    }
    // C++ ownership keeps the QML engine's collector from deleting the view, whose lifetime
    // follows this connection.
    QJSEngine::setObjectOwnership(view, QJSEngine::CppOwnership);
    // Created without a parent; the constructor makes the connection its parent.
    auto *session = new TerminalSessionModel(server, context, connectTimeout);
    session->setObjectName(QStringLiteral("terminalSession"));
    return new TerminalConnection(session, view, parent);
}

TerminalConnection::TerminalConnection(TerminalSessionModel *session, TerminalView *view, QObject *parent)
    : QObject(parent), m_session(session), m_view(view)
{
    // Both objects are children of the connection, so they go when it is deleted.
    session->setParent(this);
    view->setParent(this);
    connect(session, &TerminalSessionModel::phaseChanged, this, &TerminalConnection::statusChanged);
    connect(view, &TerminalView::sendRequested, session, &TerminalSessionModel::send);
    connect(view, &TerminalView::terminalSizeChanged, session, &TerminalSessionModel::resize);
    connect(view, &TerminalView::bellRung, this, [] { QApplication::beep(); });
    // Attached only after the signals are wired, so the view's first size and input reach the
    // session.
    session->attach(view);
}

TerminalConnection::~TerminalConnection()
{
    m_session->stop(SessionEndReason::userClosed);
    // The view goes before the session, which holds it weakly; it may still be in a window.
    delete m_view;
}

Server *TerminalConnection::server() const
{
    return m_session->server();
}

QString TerminalConnection::phase() const
{
    return m_session->phaseRaw();
}

QString TerminalConnection::statusText() const
{
    return TerminalStatus::text(phase(), m_session->failureMessage(), m_session->exitCode());
}

QColor TerminalConnection::statusColor() const
{
    return TerminalStatus::color(phase());
}

bool TerminalConnection::canRetry() const
{
    return TerminalStatus::canRetry(phase());
}

bool TerminalConnection::isLive() const
{
    // Only connecting and connected count as live; any ended phase does not.
    return m_session->phase() == TerminalSessionModel::Phase::connecting ||
           m_session->phase() == TerminalSessionModel::Phase::connected;
}

bool TerminalConnection::copyToClipboard() const
{
    const QString text = m_session->copyBuffer();
    // An empty copy buffer leaves the clipboard untouched and returns false.
    if (text.isEmpty())
        return false;
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
    return true;
}

void TerminalConnection::close()
{
    // Stops only the session; the connection and its view remain, so the final status can still be
    // read and shown.
    m_session->stop(SessionEndReason::userClosed);
}
