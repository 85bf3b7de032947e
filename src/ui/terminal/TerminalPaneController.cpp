#include "ui/terminal/TerminalPaneController.h"

#include "app/AppStore.h"
#include "app/TerminalSessionModel.h"
#include "models/Server.h"
#include "persistence/ModelContext.h"
#include "ui/terminal/TerminalConnection.h"
#include "ui/terminal/TerminalWindows.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQmlEngine>

TerminalPaneController::TerminalPaneController(QObject *parent) : QObject(parent)
{
    QCoreApplication::instance()->installEventFilter(this);
}

// The connection is a child: it goes with the pane and ends its session as closed by the user.
TerminalPaneController::~TerminalPaneController() = default;

void TerminalPaneController::setStore(AppStore *store)
{
    if (m_store == store)
        return;
    m_store = store;
    emit storeChanged();
}

TerminalSessionModel *TerminalPaneController::session() const
{
    return m_connection ? m_connection->session() : nullptr;
}

void TerminalPaneController::createSession(Server *server, ModelContext *context, int connectTimeout)
{
    if (m_connection || !server)
        return;
    m_connection = TerminalConnection::open(qmlEngine(this), server, context, connectTimeout, this);
    if (m_connection)
        emit connectionChanged();
}

void TerminalPaneController::closePane()
{
    if (m_store && m_store->terminalServer())
        m_store->setTerminalServer(nullptr);
}

void TerminalPaneController::moveToWindow()
{
    if (!m_connection || !m_windows)
        return;
    TerminalConnection *moving = m_connection;
    m_connection = nullptr;
    emit connectionChanged();
    if (!m_windows->adopt(moving)) {
        // No window could be made: the session stays in the pane.
        m_connection = moving;
        emit connectionChanged();
        return;
    }
    closePane();
}

void TerminalPaneController::copyTerminal()
{
    const bool copied = m_connection && m_connection->copyToClipboard();
    if (!m_store)
        return;
    if (copied)
        m_store->showToast(QStringLiteral("已复制终端内容"));
    else
        m_store->showFailure(QStringLiteral("终端暂无内容"));
}

bool TerminalPaneController::eventFilter(QObject *watched, QEvent *event)
{
    // Ctrl+Shift+W closes the pane from every window of the application but a terminal window,
    // which it closes instead; the terminal itself keeps the plain Ctrl+W for the shell. Only the
    // window's own event is handled, not the copy each item on the way receives.
    if (event->type() == QEvent::KeyPress && watched->isWindowType() &&
        !TerminalWindows::isTerminalWindow(watched)) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (key->key() == Qt::Key_W && modifiers == (Qt::ControlModifier | Qt::ShiftModifier)) {
            closePane();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
