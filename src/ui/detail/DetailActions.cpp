#include "DetailActions.h"

#include "AppStore.h"
#include "KeychainService.h"
#include "ModelContext.h"
#include "Server.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QUuid>

void DetailActions::setStore(AppStore *store)
{
    if (m_store == store)
        return;
    m_store = store;
    emit storeChanged();
}

void DetailActions::setContext(ModelContext *context)
{
    if (m_context == context)
        return;
    m_context = context;
    emit contextChanged();
}

void DetailActions::copy(const QString &text, const QString &toast)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
    if (m_store)
        m_store->showToast(toast);
}

void DetailActions::deleteServer(Server *server)
{
    if (!server || !m_store || !m_context)
        return;
    const QString name = server->name();
    KeychainService::remove(server->id().toString(QUuid::WithoutBraces).toUpper());
    m_store->setSelectedServerID(QUuid());
    m_store->setPreventsAutoSelection(true);
    m_context->remove(server);
    (void)m_context->save();
    m_store->showToast(QStringLiteral("已删除 ") + name);
}
