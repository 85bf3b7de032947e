/*
 * Carries out the detail view's copy and delete buttons against the store and model context that
 * QML sets. Both pointers are guarded and may be null, and the actions check them, doing less or
 * nothing when one is missing. deleteMessage builds the confirmation text. deleteServer then
 * clears the keyring entry and the selection, and removes and saves the server, in that order.
 */
#include "ui/detail/DetailActions.h"

#include "app/AppStore.h"
#include "models/Server.h"
#include "persistence/ModelContext.h"
#include "services/Keyring.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QUuid>

#include <algorithm>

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

QString DetailActions::deleteMessage(Server *server) const
{
    QString message = QStringLiteral("该服务器的连接记录将一并删除，且无法恢复。");
    if (!server || !m_context)
        return message;
    const auto servers = m_context->fetch<Server>();
    // Counts the servers whose direct jump host is this one; two such servers append a second line
    // starting with 2. A null fetch result counts as zero.
    const qsizetype through =
        servers ? std::count_if(servers->cbegin(), servers->cend(),
                                [server](const Server *other) { return other->jumpServer() == server; })
                : 0;
    if (through > 0)
        message += QLatin1Char('\n') + QString::number(through) +
                   QStringLiteral(" 台服务器经由它连接，删除后它们将直接连接。");
    return message;
}

void DetailActions::deleteServer(Server *server)
{
    if (!server || !m_store || !m_context)
        return;
    // Read before the removal, because the toast after it still needs the name.
    const QString name = server->name();
    m_store->keyring().remove(server->id());
    m_store->setSelectedServerID(QUuid());
    m_store->setPreventsAutoSelection(true);
    m_context->remove(server);
    m_context->saveOrLog("the deletion of a server");
    m_store->showToast(QStringLiteral("已删除 ") + name);
}
