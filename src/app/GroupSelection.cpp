/*
 * Tests a server against the group filter; a group selection needs a group with the same id, so an
 * ungrouped server never matches it.
 */
#include "app/GroupSelection.h"

#include "models/Server.h"
#include "models/ServerGroup.h"

bool GroupSelection::includes(const Server &server) const
{
    switch (m_kind) {
    case Kind::all:
        return true;
    case Kind::ungrouped:
        return server.group() == nullptr;
    case Kind::group:
        return server.group() && server.group()->id() == m_groupId;
    }
    return false;
}
