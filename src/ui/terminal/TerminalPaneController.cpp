#include "TerminalPaneController.h"

#include "AppStore.h"
#include "SessionEndReason.h"
#include "TerminalSessionModel.h"
#include "TerminalStatus.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>

TerminalPaneController::TerminalPaneController(QObject *parent) : QObject(parent)
{
    QCoreApplication::instance()->installEventFilter(this);
}

TerminalPaneController::~TerminalPaneController()
{
    if (m_session)
        m_session->stop(SessionEndReason::userClosed);
}

void TerminalPaneController::setStore(AppStore *store)
{
    if (m_store == store)
        return;
    m_store = store;
    emit storeChanged();
}

void TerminalPaneController::createSession(Server *server, ModelContext *context, int connectTimeout)
{
    if (m_session || !server)
        return;
    m_session = new TerminalSessionModel(server, context, connectTimeout, this);
    m_session->setObjectName(QStringLiteral("terminalSession"));
    connect(m_session, &TerminalSessionModel::phaseChanged, this, &TerminalPaneController::statusChanged);
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, m_session,
            [session = m_session] { session->stop(SessionEndReason::appQuit); });
    emit sessionChanged();
    emit statusChanged();
}

QString TerminalPaneController::phase() const
{
    return m_session ? m_session->phaseRaw() : QString();
}

QString TerminalPaneController::statusText() const
{
    return TerminalStatus::text(phase(), m_session ? m_session->failureMessage() : QString(),
                                m_session ? m_session->exitCode() : std::nullopt);
}

QColor TerminalPaneController::statusColor() const
{
    return TerminalStatus::color(phase());
}

bool TerminalPaneController::canRetry() const
{
    return TerminalStatus::canRetry(phase());
}

void TerminalPaneController::closePane()
{
    if (m_store && m_store->terminalServer())
        m_store->setTerminalServer(nullptr);
}

void TerminalPaneController::copyTerminal()
{
    const QString text = m_session ? m_session->copyBuffer() : QString();
    if (text.isEmpty()) {
        if (m_store)
            m_store->showFailure(QStringLiteral("终端暂无内容"));
        return;
    }
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
    if (m_store)
        m_store->showToast(QStringLiteral("已复制终端内容"));
}

void TerminalPaneController::beep() const
{
    QApplication::beep();
}

bool TerminalPaneController::eventFilter(QObject *watched, QEvent *event)
{
    // Ctrl+Shift+W closes the pane from every window of the application; the terminal itself
    // keeps the plain Ctrl+W for the shell. Only the window's own event is handled, not the copy
    // each item on the way receives.
    if (event->type() == QEvent::KeyPress && watched->isWindowType()) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (key->key() == Qt::Key_W && modifiers == (Qt::ControlModifier | Qt::ShiftModifier)) {
            closePane();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
