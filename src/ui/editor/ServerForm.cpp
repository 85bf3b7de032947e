#include "ui/editor/ServerForm.h"

#include "app/AppStore.h"
#include "models/Server.h"
#include "models/ServerGroup.h"
#include "models/Tag.h"
#include "persistence/ModelContext.h"
#include "services/KeychainService.h"
#include "ui/editor/EditorRules.h"
#include "ui/editor/ServerSave.h"

#include <QCalendar>
#include <QLocale>

#include <pwd.h>
#include <unistd.h>

namespace {

QString loginName()
{
    if (const passwd *entry = ::getpwuid(::getuid()); entry && entry->pw_name)
        return QString::fromLocal8Bit(entry->pw_name);
    return qEnvironmentVariable("USER");
}

QDateTime oneYearFromNow()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime later = now.addYears(1);
    return later.isValid() ? later : now;
}

} // namespace

ServerForm::ServerForm(QObject *parent) : QObject(parent), m_expiryDate(oneYearFromNow())
{
}

void ServerForm::begin(Server *server)
{
    m_server = server;
    if (server) {
        m_name = server->name();
        m_host = server->host();
        m_domain = server->domain();
        m_port = QString::number(server->port());
        m_username = server->username();
        m_environmentRaw = server->environmentRaw();
        m_selectedGroupID = server->group() ? server->group()->id() : QUuid();
        m_jumpServerID = server->jumpServer() ? server->jumpServer()->id() : QUuid();
        m_authModeRaw = server->authModeRaw();
        m_privateKeyPath = server->privateKeyPath().value_or(QString());
        m_owner = server->owner();
        m_osVersion = server->osVersion();
        m_region = server->region();
        m_notes = server->notes();
        m_tags.clear();
        for (const Tag *tag : server->tags())
            m_tags.append(tag->name());
        m_tags = EditorRules::normalizedTags(m_tags);
        m_hasExpiry = server->expiryDate().has_value();
        if (m_hasExpiry)
            m_expiryDate = server->expiryDate()->toLocalTime();
        m_hadStoredPassword = KeychainService::password(server->keyringAccount()).has_value();
    } else {
        m_username = loginName();
        const auto environment = fromRawValue<ServerEnvironment>(m_environmentRaw);
        if (ServerGroup *group = AppStore::fetchGroup(fullLabel(environment), m_context))
            m_selectedGroupID = group->id();
    }
    if (!m_initialSnapshot)
        m_initialSnapshot = currentSnapshot();
    emit formChanged();
}

FormSnapshot ServerForm::currentSnapshot() const
{
    return {m_name,
            m_host,
            m_domain,
            m_port,
            m_username,
            m_environmentRaw,
            m_selectedGroupID,
            m_authModeRaw,
            m_password,
            m_privateKeyPath,
            m_owner,
            m_osVersion,
            m_region,
            m_notes,
            m_tags,
            m_hasExpiry,
            m_expiryDate,
            m_jumpServerID};
}

bool ServerForm::isDirty() const
{
    return m_initialSnapshot && *m_initialSnapshot != currentSnapshot();
}

bool ServerForm::isValid() const
{
    return !m_host.trimmed().isEmpty() && !m_username.trimmed().isEmpty() &&
           EditorRules::isValidPort(m_port) && !EditorRules::hostMessage(m_host) &&
           !EditorRules::controlCharacterMessage(currentSnapshot()) &&
           (m_authModeRaw != rawValue(AuthMode::password) || m_hadStoredPassword || !m_password.isEmpty());
}

QString ServerForm::portValidationMessage() const
{
    return EditorRules::portMessage(m_port).value_or(QString());
}

QString ServerForm::hostValidationMessage() const
{
    return EditorRules::hostMessage(m_host).value_or(QString());
}

QString ServerForm::footerMessage() const
{
    if (!m_errorMessage.isEmpty())
        return m_errorMessage;
    if (const QString port = portValidationMessage(); !port.isEmpty())
        return port;
    if (const QString host = hostValidationMessage(); !host.isEmpty())
        return host;
    return EditorRules::controlCharacterMessage(currentSnapshot()).value_or(QString());
}

bool ServerForm::canAddTag() const
{
    return EditorRules::addableTag(m_tagInput, m_tags).has_value();
}

bool ServerForm::canCreateGroup() const
{
    return !m_newGroupName.trimmed().isEmpty();
}

QList<ServerGroup *> ServerForm::groups() const
{
    if (!m_context)
        return {};
    auto groups = m_context->fetch<ServerGroup>({{}, SortKey{"sortIndex", true}, {}});
    return groups ? *groups : QList<ServerGroup *>();
}

QStringList ServerForm::groupChoices() const
{
    QStringList choices{QStringLiteral("未分组")};
    for (const ServerGroup *group : groups())
        choices.append(group->name());
    return choices;
}

int ServerForm::selectedGroupIndex() const
{
    if (m_selectedGroupID.isNull())
        return 0;
    const QList<ServerGroup *> all = groups();
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (all[i]->id() == m_selectedGroupID)
            return int(i) + 1;
    }
    return 0;
}

void ServerForm::setSelectedGroupIndex(int index)
{
    const QList<ServerGroup *> all = groups();
    m_selectedGroupID = index >= 1 && index <= all.size() ? all[index - 1]->id() : QUuid();
    emit formChanged();
}

QString ServerForm::jumpServerID() const
{
    return m_jumpServerID.isNull() ? QString() : m_jumpServerID.toString(QUuid::WithoutBraces);
}

void ServerForm::setJumpServerID(const QString &id)
{
    const QUuid chosen(id);
    if (m_jumpServerID == chosen)
        return;
    m_jumpServerID = chosen;
    emit formChanged();
}

QString ServerForm::jumpServerName() const
{
    const Server *jump = m_context ? ServerSave::serverWithID(m_jumpServerID, m_context) : nullptr;
    return jump ? jump->name() : QStringLiteral("不使用");
}

void ServerForm::addTag()
{
    if (const auto tag = EditorRules::addableTag(m_tagInput, m_tags))
        m_tags.append(*tag);
    m_tagInput.clear(); // Return on a tag that cannot be added discards it
    emit formChanged();
}

void ServerForm::removeTag(const QString &tag)
{
    m_tags.removeAll(tag);
    emit formChanged();
}

void ServerForm::createGroup()
{
    ServerGroup *group = AppStore::createGroup(m_newGroupName, m_context);
    if (!group)
        return;
    m_context->saveOrLog("a new group"); // it stays selected in memory even when the file refuses it
    m_createdGroup = group;
    m_selectedGroupID = group->id();
    m_newGroupName.clear();
    m_showNewGroupField = false;
    emit formChanged();
}

bool ServerForm::setExpiryText(const QString &text)
{
    // The numeric date as shown ("2027/3/31"), or typed the ISO way.
    const QString typed = text.trimmed();
    QDate date = QLocale(QLocale::Chinese, QLocale::China).toDate(typed, QLocale::ShortFormat);
    if (!date.isValid())
        date = QDate::fromString(typed, QStringLiteral("yyyy-M-d"));
    if (!date.isValid())
        return false;
    m_expiryDate = QDateTime(date, m_expiryDate.isValid() ? m_expiryDate.time() : QTime(0, 0));
    emit formChanged();
    return true;
}

QString ServerForm::expiryText() const
{
    return QLocale(QLocale::Chinese, QLocale::China).toString(m_expiryDate.date(), QLocale::ShortFormat);
}

void ServerForm::cancel()
{
    if (isDirty()) {
        m_showDiscardAlert = true;
        emit formChanged();
        return;
    }
    dismiss();
}

void ServerForm::keepEditing()
{
    m_showDiscardAlert = false;
    emit formChanged();
}

void ServerForm::discard()
{
    m_showDiscardAlert = false;
    emit formChanged();
    dismiss();
}

void ServerForm::dismissWarning()
{
    m_showWarningAlert = false;
    emit formChanged();
}

void ServerForm::save(bool force)
{
    m_errorMessage.clear();
    m_showWarningAlert = false;
    if (!m_context) {
        emit formChanged();
        return;
    }
    ServerSave::Request request{currentSnapshot(), m_hadStoredPassword, m_server,
                                m_createdGroup,    m_context,           force};
    const ServerSave::Outcome outcome = ServerSave::save(request);
    switch (outcome.kind) {
    case ServerSave::Outcome::Kind::failed:
        m_errorMessage = outcome.message;
        emit formChanged();
        return;
    case ServerSave::Outcome::Kind::warnings:
        m_warningMessage = outcome.message;
        m_showWarningAlert = true;
        emit formChanged();
        return;
    case ServerSave::Outcome::Kind::saved:
        break;
    }
    emit formChanged();
    if (m_store) {
        if (!m_server)
            m_store->setSelectedServerID(outcome.server->id());
        m_store->showToast(m_server ? QStringLiteral("已保存修改")
                                    : QStringLiteral("已添加 ") + outcome.finalName);
    }
    dismiss();
}

void ServerForm::dismiss()
{
    if (m_store)
        m_store->setEditorPresented(false);
}
