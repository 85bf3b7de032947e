/*
 * A value type for the group filter, shown to QML as a gadget whose kind and groupId can only be
 * read.
 */
#pragma once

#include <QObject>
#include <QUuid>

class Server;

// The group filter of the sidebar: every server, the ungrouped ones, or one group's.
class GroupSelection {
    Q_GADGET
    Q_PROPERTY(Kind kind READ kind)
    Q_PROPERTY(QUuid groupId READ groupId)

public:
    enum class Kind { all, ungrouped, group };
    Q_ENUM(Kind)

    GroupSelection() = default;
    // The default state, kind all with a null id.
    static GroupSelection all() { return {}; }
    static GroupSelection ungrouped() { return GroupSelection(Kind::ungrouped, {}); }
    static GroupSelection group(const QUuid &groupId) { return GroupSelection(Kind::group, groupId); }

    Kind kind() const { return m_kind; }
    QUuid groupId() const { return m_groupId; }

    bool includes(const Server &server) const;

    friend bool operator==(const GroupSelection &, const GroupSelection &) = default;

private:
    // Private, so only the three factories build selections; all and ungrouped always carry a null
    // id, so the defaulted == compares equal filters as equal.
    GroupSelection(Kind kind, const QUuid &groupId) : m_kind(kind), m_groupId(groupId) {}

    Kind m_kind = Kind::all;
    QUuid m_groupId;
};
