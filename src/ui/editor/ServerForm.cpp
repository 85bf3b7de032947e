/*
 * Holds the server editor's fields. begin fills them from a server, or with defaults for a new
 * one, and takes the first snapshot so isDirty can compare later ones with it. Validation and
 * footer messages come from EditorRules, and saving is handed to ServerSave with the store's
 * keyring. The derived properties (group index, jump server name, expiry text) are re-notified
 * through signal-to-signal connections. Cancel, discard and a successful save all end in dismiss,
 * which tells the store to close the editor.
 */
#include "ui/editor/ServerForm.h"

#include "app/AppStore.h"
#include "models/Clock.h"
#include "models/Server.h"
#include "models/ServerGroup.h"
#include "models/Tag.h"
#include "persistence/ModelContext.h"
#include "services/Keyring.h"
#include "ui/editor/EditorRules.h"
#include "ui/editor/ServerSave.h"

#include <QCalendar>
#include <QLocale>

#include <pwd.h>
#include <unistd.h>

namespace {

QString loginName()
{
    // The name comes from the password entry of the real user id. If that lookup gives nothing,
    // the USER environment variable is used.
    if (const passwd *entry = ::getpwuid(::getuid()); entry && entry->pw_name)
        return QString::fromLocal8Bit(entry->pw_name);
    return qEnvironmentVariable("USER");
}

QDateTime oneYearFromNow()
{
    const QDateTime now = Clock::current().now().toLocalTime();
    const QDateTime later = now.addYears(1);
    // If adding a year gives an invalid date, the current local time is used instead.
    return later.isValid() ? later : now;
}

} // namespace

// A new server that turns on expiry starts with a date one year after the form was made.
ServerForm::ServerForm(QObject *parent) : QObject(parent), m_expiryDate(oneYearFromNow())
{
    // The values shown for a field follow it.
    connect(this, &ServerForm::selectedGroupIDChanged, this, &ServerForm::selectedGroupIndexChanged);
    connect(this, &ServerForm::jumpServerIDChanged, this, &ServerForm::jumpServerNameChanged);
    connect(this, &ServerForm::expiryDateChanged, this, &ServerForm::expiryTextChanged);
}

void ServerForm::setStore(AppStore *store)
{
    if (m_store == store)
        return;
    m_store = store;
    emit storeChanged();
}

void ServerForm::setContext(ModelContext *context)
{
    if (m_context == context)
        return;
    m_context = context;
    emit contextChanged();
    // The group choices, the selected index and the jump server name are all read through the
    // context, so all of them change with it.
    emit groupChoicesChanged();
    emit selectedGroupIndexChanged();
    emit jumpServerNameChanged();
}

void ServerForm::begin(Server *server)
{
    // isEditing is compared before and after, so isEditingChanged fires only when the mode really
    // changes.
    const bool wasEditing = isEditing();
    m_server = server;
    if (isEditing() != wasEditing)
        emit isEditingChanged();
    if (server) {
        setName(server->name());
        setHost(server->host());
        setDomain(server->domain());
        setPort(QString::number(server->port()));
        setUsername(server->username());
        setEnvironmentRaw(server->environmentRaw());
        setSelectedGroupID(server->group() ? server->group()->id() : QUuid());
        // Assigns the QUuid directly instead of calling setJumpServerID, which takes a string.
        assign(m_jumpServerID, server->jumpServer() ? server->jumpServer()->id() : QUuid(),
               &ServerForm::jumpServerIDChanged);
        setAuthModeRaw(server->authModeRaw());
        setPrivateKeyPath(server->privateKeyPath().value_or(QString()));
        setOwner(server->owner());
        setOsVersion(server->osVersion());
        setRegion(server->region());
        setNotes(server->notes());
        QStringList tags;
        for (const Tag *tag : server->tags())
            tags.append(tag->name());
        // Tags are normalised on load because the snapshot compares them in order.
        setTags(EditorRules::normalizedTags(tags));
        setHasExpiry(server->expiryDate().has_value());
        // Without a stored expiry, the date keeps its previous value, which is one year ahead or
        // an earlier edit.
        if (m_hasExpiry)
            setExpiryDate(server->expiryDate()->toLocalTime());
        // Records whether the keyring already holds a password for this server, which isValid
        // accepts in place of a typed one. Without a store it is false.
        setHadStoredPassword(m_store && m_store->keyring().password(server->id()).has_value());
    } else {
        setUsername(loginName());
        const auto environment = fromRawValue<ServerEnvironment>(m_environmentRaw);
        // For a new server, the group is picked by the full label of the environment already held
        // in the form, when the store finds one.
        if (ServerGroup *group = AppStore::fetchGroup(fullLabel(environment), m_context))
            setSelectedGroupID(group->id());
    }
    // Only the first begin takes the snapshot. Later calls compare against that original snapshot.
    if (!m_initialSnapshot)
        m_initialSnapshot = currentSnapshot();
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
    // Before any snapshot exists, the form is never dirty.
    return m_initialSnapshot && *m_initialSnapshot != currentSnapshot();
}

bool ServerForm::isValid() const
{
    // Password mode needs either a password already in the keyring or one typed now.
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
    // The footer shows a save error first, then the port message, then the host message, then the
    // control-character message.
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
    // Index 0 or any index out of range clears the group.
    setSelectedGroupID(index >= 1 && index <= all.size() ? all[index - 1]->id() : QUuid());
}

QString ServerForm::jumpServerID() const
{
    // A null id gives "", which matches the empty id the jump choices use for "不使用".
    return m_jumpServerID.isNull() ? QString() : m_jumpServerID.toString(QUuid::WithoutBraces);
}

void ServerForm::setJumpServerID(const QString &id)
{
    // A string that does not parse as a uuid gives a null QUuid, which means connecting directly.
    assign(m_jumpServerID, QUuid(id), &ServerForm::jumpServerIDChanged);
}

QString ServerForm::jumpServerName() const
{
    // An id that no longer matches any server shows "不使用".
    const Server *jump = m_context ? ServerSave::serverWithID(m_jumpServerID, m_context) : nullptr;
    return jump ? jump->name() : QStringLiteral("不使用");
}

void ServerForm::addTag()
{
    if (const auto tag = EditorRules::addableTag(m_tagInput, m_tags))
        setTags(m_tags + QStringList{*tag});
    setTagInput(QString()); // Return on a tag that cannot be added discards it
}

void ServerForm::removeTag(const QString &tag)
{
    QStringList tags = m_tags;
    // Removes every entry exactly equal to the given tag.
    tags.removeAll(tag);
    setTags(tags);
}

void ServerForm::createGroup()
{
    ServerGroup *group = AppStore::createGroup(m_newGroupName, m_context);
    // If creating the group fails, nothing changes and the typed name is kept.
    if (!group)
        return;
    m_context->saveOrLog("a new group"); // it stays selected in memory even when the file refuses it
    // The new group is passed to ServerSave in the next request.
    m_createdGroup = group;
    // The picker takes the longer list before the row that only it has.
    emit groupChoicesChanged();
    emit selectedGroupIndexChanged();
    setSelectedGroupID(group->id());
    setNewGroupName(QString());
    setShowNewGroupField(false);
}

bool ServerForm::setExpiryText(const QString &text)
{
    // The numeric date as shown ("2027/3/31"), or typed the ISO way.
    const QString typed = text.trimmed();
    // Parses the Chinese short format first, then falls back to yyyy-M-d. For example, both
    // "2027/3/31" and "2027-03-31" are accepted.
    QDate date = QLocale(QLocale::Chinese, QLocale::China).toDate(typed, QLocale::ShortFormat);
    if (!date.isValid())
        date = QDate::fromString(typed, QStringLiteral("yyyy-M-d"));
    if (!date.isValid())
        return false;
    // Keeps the current time of day, or uses midnight when there is none. Unparseable text returns
    // false and leaves the date untouched.
    setExpiryDate(QDateTime(date, m_expiryDate.isValid() ? m_expiryDate.time() : QTime(0, 0)));
    return true;
}

QString ServerForm::expiryText() const
{
    // Uses the same locale and format that setExpiryText parses, so the shown text can be typed
    // back.
    return QLocale(QLocale::Chinese, QLocale::China).toString(m_expiryDate.date(), QLocale::ShortFormat);
}

void ServerForm::cancel()
{
    // With unsaved changes, this raises the discard alert instead of closing. keepEditing and
    // discard answer that alert.
    if (isDirty()) {
        setShowDiscardAlert(true);
        return;
    }
    dismiss();
}

void ServerForm::keepEditing()
{
    setShowDiscardAlert(false);
}

void ServerForm::discard()
{
    setShowDiscardAlert(false);
    dismiss();
}

void ServerForm::dismissWarning()
{
    setShowWarningAlert(false);
}

void ServerForm::save(bool force)
{
    // Clears the previous error and warning before each attempt.
    assign(m_errorMessage, QString(), &ServerForm::errorMessageChanged);
    setShowWarningAlert(false);
    // The store holds the keyring the password goes to.
    if (!m_store || !m_context)
        return;
    const ServerSave::Request request{.form = currentSnapshot(),
                                      .hadStoredPassword = m_hadStoredPassword,
                                      .server = m_server,
                                      .createdGroup = m_createdGroup,
                                      .context = m_context,
                                      .keyring = &m_store->keyring(),
                                      .force = force};
    const ServerSave::Outcome outcome = ServerSave::save(request);
    switch (outcome.kind) {
    case ServerSave::Outcome::Kind::failed:
        assign(m_errorMessage, outcome.message, &ServerForm::errorMessageChanged);
        return;
    case ServerSave::Outcome::Kind::warnings:
        assign(m_warningMessage, outcome.message, &ServerForm::warningMessageChanged);
        setShowWarningAlert(true);
        return;
    case ServerSave::Outcome::Kind::saved:
        break;
    }
    // A null m_server means a server is being added, so the new one becomes the selected server.
    if (!m_server)
        m_store->setSelectedServerID(outcome.server->id());
    // The toast for an added server uses the outcome's final name, not the name held in the form.
    m_store->showToast(m_server ? QStringLiteral("已保存修改")
                                : QStringLiteral("已添加 ") + outcome.finalName);
    dismiss();
}

void ServerForm::dismiss()
{
    // Without a store there is nothing to close.
    if (m_store)
        m_store->setEditorPresented(false);
}
