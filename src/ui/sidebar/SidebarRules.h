#pragma once

#include "app/GroupSelection.h"
#include "app/QuickFilter.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class ServerGroup;

// What the sidebar shows, as functions of the window's state: titles, the empty state, tints and
// the icon of a server row.
namespace SidebarRules {

// "标签 · name", "全部服务器", "未分组", the group's name, or "分组" for a group that is gone.
QString listTitle(const std::optional<QString> &tagFilter, const GroupSelection &selection,
                  const QList<ServerGroup *> &groups);

// The empty list: its title, its symbol, whether the probe hint shows, and its button.
QString emptyTitle(bool hasServers, QuickFilter quickFilter);
QString emptySymbol(bool hasServers);
bool showsProbeHint(bool hasServers, QuickFilter quickFilter);
QString emptyActionTitle(bool hasServers);

// The dot colour of a user group, by name: an environment's raw value ("prod", "stage", "dev",
// "infra") when the name is that environment's full label, otherwise "accent".
QString groupTint(const QString &groupName);

// A server's symbol by its tags: databases and caches, then jump hosts, then any server.
QString serverSymbol(const QStringList &tagNames);

// "从未连接", or the last connection relative to now.
QString lastConnectedText(const std::optional<QDateTime> &lastConnectedAt, const QDateTime &now);

} // namespace SidebarRules
