/*
 * Pure functions that turn sidebar state into titles, symbols, tints and flags. They keep no
 * state, so the models call them again on each signal.
 */
#include "ui/sidebar/SidebarRules.h"

#include "models/ServerEnvironment.h"
#include "models/ServerGroup.h"
#include "ui/components/RelativeTime.h"

#include <algorithm>

namespace SidebarRules {

QString listTitle(const std::optional<QString> &tagFilter, const GroupSelection &selection,
                  const QList<ServerGroup *> &groups)
{
    // A tag filter takes precedence over any group selection.
    if (tagFilter)
        return QStringLiteral("标签 · ") + *tagFilter;
    switch (selection.kind()) {
    case GroupSelection::Kind::all:
        return QStringLiteral("全部服务器");
    case GroupSelection::Kind::ungrouped:
        return QStringLiteral("未分组");
    case GroupSelection::Kind::group:
        // Only a group selection needs the lookup below.
        break;
    }
    // Linear search by id; a group deleted since it was chosen finds nothing and falls back to the
    // generic title.
    const auto group = std::find_if(groups.cbegin(), groups.cend(), [&](const ServerGroup *candidate) {
        return candidate->id() == selection.groupId();
    });
    return group != groups.cend() ? (*group)->name() : QStringLiteral("分组");
}

QString emptyTitle(bool hasServers, QuickFilter quickFilter)
{
    if (!hasServers)
        return QStringLiteral("还没有服务器");
    // With servers present, an online filter that matches nothing means no probe results yet,
    // rather than no match.
    if (quickFilter == QuickFilter::online)
        return QStringLiteral("还没有在线探活结果");
    return QStringLiteral("没有匹配的服务器");
}

QString emptySymbol(bool hasServers)
{
    return hasServers ? QStringLiteral("line.3.horizontal.decrease.circle") : QStringLiteral("server.rack");
}

bool showsProbeHint(bool hasServers, QuickFilter quickFilter)
{
    return hasServers && quickFilter == QuickFilter::online;
}

QString emptyActionTitle(bool hasServers)
{
    return hasServers ? QStringLiteral("清除筛选") : QStringLiteral("新增服务器");
}

QString groupTint(const QString &groupName)
{
    // The four environments are tried in this order and the first exact match of the full label
    // wins; any other name, or a label differing only in case, gets accent.
    for (const ServerEnvironment environment :
         {ServerEnvironment::production, ServerEnvironment::staging, ServerEnvironment::development,
          ServerEnvironment::infrastructure}) {
        if (groupName == fullLabel(environment))
            return rawValue(environment);
    }
    return QStringLiteral("accent");
}

QString serverSymbol(const QStringList &tagNames)
{
    const auto any = [&](auto test) { return std::any_of(tagNames.cbegin(), tagNames.cend(), test); };
    // Database and cache tags are checked first, so a server tagged as both a cache and a jump
    // host gets the cylinder symbol.
    if (any([](const QString &name) { return name.contains(u"数据库") || name.contains(u"缓存"); }))
        return QStringLiteral("cylinder.split.1x2");
    if (any([](const QString &name) { return name.contains(u"跳板"); }))
        return QStringLiteral("shield.lefthalf.filled");
    return QStringLiteral("server.rack");
}

QString lastConnectedText(const std::optional<QDateTime> &lastConnectedAt, const QDateTime &now)
{
    // A server that has never connected has no date, so it gets the fixed text rather than a
    // relative time.
    return lastConnectedAt ? RelativeTime::format(*lastConnectedAt, now) : QStringLiteral("从未连接");
}

} // namespace SidebarRules
