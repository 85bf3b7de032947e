/*
 * Drives the sidebar's group alerts. The begin methods set the draft and the mode or pending group
 * that open an alert. commitName and deletePendingGroup read that state and close the alert first,
 * then validate, change the groups through the model context, save, and report through the
 * AppStore. Without a context the commits only close the alert. Without a store they still change
 * and save, but report nothing and leave the selection alone.
 */
#include "ui/sidebar/GroupEditor.h"

#include "app/AppStore.h"
#include "models/Clock.h"
#include "models/Server.h"
#include "models/ServerGroup.h"
#include "persistence/LiveQuery.h"
#include "persistence/ModelContext.h"

GroupEditor::GroupEditor(QObject *parent) : QObject(parent)
{
}

void GroupEditor::setStore(AppStore *store)
{
    if (m_store == store)
        return;
    m_store = store;
    emit storeChanged();
}

void GroupEditor::setContext(ModelContext *context)
{
    if (m_context == context)
        return;
    m_context = context;
    emit contextChanged();
}

void GroupEditor::setNameDraft(const QString &draft)
{
    if (m_nameDraft == draft)
        return;
    m_nameDraft = draft;
    emit nameDraftChanged();
}

QString GroupEditor::nameAlertTitle() const
{
    switch (m_namingMode) {
    case NamingMode::create:
        return QStringLiteral("新建分组");
    case NamingMode::rename:
        return QStringLiteral("重命名分组");
    case NamingMode::none:
        break;
    }
    return QStringLiteral("分组");
}

QString GroupEditor::nameConfirmTitle() const
{
    switch (m_namingMode) {
    case NamingMode::create:
        return QStringLiteral("创建");
    case NamingMode::rename:
        return QStringLiteral("保存");
    case NamingMode::none:
        break;
    }
    return QStringLiteral("确定");
}

QString GroupEditor::deleteAlertTitle() const
{
    // Without a pending group the title still renders, with an empty name between the brackets.
    return QStringLiteral("删除分组「") + (m_pendingDeletion ? m_pendingDeletion->name() : QString()) +
           QStringLiteral("」？");
}

void GroupEditor::setNaming(NamingMode mode, ServerGroup *group, bool showsAlert)
{
    // Unlike the other setters, there is no equality check: every call emits namingChanged.
    m_namingMode = mode;
    m_renamingGroup = group;
    m_showsNameAlert = showsAlert;
    emit namingChanged();
}

void GroupEditor::setDeletion(ServerGroup *group, bool showsAlert)
{
    m_pendingDeletion = group;
    m_showsDeleteAlert = showsAlert;
    emit deletionChanged();
}

void GroupEditor::toast(const QString &text)
{
    if (m_store)
        m_store->showToast(text);
}

void GroupEditor::refuse(const QString &text)
{
    if (m_store)
        m_store->showFailure(text);
}

void GroupEditor::beginCreate()
{
    // The draft is cleared before the alert opens, so a create never starts from the last rename's
    // text.
    setNameDraft(QString());
    setNaming(NamingMode::create, nullptr, true);
}

void GroupEditor::beginRename(ServerGroup *group)
{
    if (!group)
        return;
    setNameDraft(group->name());
    setNaming(NamingMode::rename, group, true);
}

void GroupEditor::cancelNaming()
{
    setNaming(NamingMode::none, nullptr, false);
}

void GroupEditor::commitName()
{
    const NamingMode mode = m_namingMode;
    // Both are read before setNaming clears them. renaming stays a QPointer, so a group deleted
    // meanwhile reads as null.
    const QPointer<ServerGroup> renaming = m_renamingGroup;
    // The mode is spent: a second confirm without a fresh start does nothing.
    setNaming(NamingMode::none, nullptr, false);
    if (mode == NamingMode::none || !m_context)
        return;

    // Trimming means "  db " is checked and stored as "db", and a name of only spaces is refused.
    const QString name = m_nameDraft.trimmed();
    if (name.isEmpty()) {
        refuse(QStringLiteral("分组名称不能为空"));
        return;
    }
    ServerGroup *existing = AppStore::fetchGroup(name, m_context);
    const QString taken = QStringLiteral("分组「") + name + QStringLiteral("」已存在");

    if (mode == NamingMode::rename) {
        if (!renaming)
            return;
        // Finding the group itself, as when the name is unchanged, is not a clash.
        if (existing && existing->id() != renaming->id()) {
            refuse(taken);
            return;
        }
        renaming->setName(name);
        m_context->saveOrLog("a renamed group");
        toast(QStringLiteral("已重命名为「") + name + QStringLiteral("」"));
        return;
    }

    if (existing) {
        refuse(taken);
        return;
    }
    ServerGroup *created = AppStore::createGroup(name, m_context);
    // A failed creation returns without a toast or a selection change.
    if (!created)
        return;
    m_context->saveOrLog("a new group");
    // The new group is selected with no tag filter, and automatic selection is allowed again.
    if (m_store) {
        m_store->setGroupSelection(GroupSelection::group(created->id()));
        m_store->setTagFilter(std::nullopt);
        m_store->setPreventsAutoSelection(false);
    }
    toast(QStringLiteral("已创建分组「") + name + QStringLiteral("」"));
}

void GroupEditor::beginDelete(ServerGroup *group)
{
    if (group)
        setDeletion(group, true);
}

void GroupEditor::cancelDeletion()
{
    setDeletion(nullptr, false);
}

void GroupEditor::deletePendingGroup()
{
    const QPointer<ServerGroup> group = m_pendingDeletion;
    setDeletion(nullptr, false);
    if (!group || !m_context)
        return;

    // Its servers become ungrouped, in list order; servers and their sessions stay.
    QList<Server *> members;
    // Members are found by id in the store's list of all servers. Without that list none are
    // ungrouped, and the toast reports 0.
    if (m_store && m_store->allServers()) {
        for (Record *record : m_store->allServers()->records()) {
            auto *server = static_cast<Server *>(record);
            if (server->group() && server->group()->id() == group->id())
                members.append(server);
        }
    }
    for (Server *server : std::as_const(members)) {
        server->setGroup(nullptr);
        server->setUpdatedAt(Clock::current().now());
    }
    // A selection left on the deleted group would point at nothing, so it falls back to all
    // servers before the removal.
    if (m_store && m_store->groupSelection() == GroupSelection::group(group->id()))
        m_store->setGroupSelection(GroupSelection::all());
    // Servers are detached first, so none refers to the group when it is removed.
    m_context->remove(group);
    m_context->saveOrLog("the deletion of a group");
    toast(QStringLiteral("已删除分组 · %1 台服务器移至未分组").arg(members.size()));
}
