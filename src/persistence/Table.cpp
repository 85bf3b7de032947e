/*
 * Describes each record type's table: its SQL name, a factory for empty records, whether it is
 * loaded at open, and its columns, from which the constructor builds the select, insert, update
 * and delete statements. Table::of keeps one Table per RecordType in a function-local static array
 * built on the first call and indexed by the enum value. Column order fixes parameter order: an
 * insert binds pk at 1 and then each column in list order, the update's pk placeholder comes after
 * all the assignments, and a select returns pk at 0 followed by the columns from 1.
 */
#include "persistence/Table.h"

#include "models/Server.h"
#include "models/ServerGroup.h"
#include "models/SessionRecord.h"
#include "models/Tag.h"

#include <array>

Table::Table(RecordType type, QByteArray sqlName, std::function<Record *()> create, bool loadedAtOpen,
             std::vector<std::unique_ptr<Column>> columns)
    : m_type(type), m_sqlName(std::move(sqlName)), m_create(std::move(create)), m_loadedAtOpen(loadedAtOpen),
      m_columns(std::move(columns))
{
    // All four lists are filled in one loop, so entry i of each list belongs to column i.
    QByteArrayList selected;
    QByteArrayList names;
    QByteArrayList placeholders;
    QByteArrayList assignments;
    for (const auto &column : m_columns) {
        selected << column->selectExpression();
        names << column->sqlName();
        placeholders << "?";
        assignments << column->assignment();
    }
    // With columns a and b on table t, the insert becomes "INSERT INTO t (pk, a, b) VALUES (?, ?,
    // ?)".
    m_selectSql = "SELECT pk, " + selected.join(", ") + " FROM " + m_sqlName;
    m_insertSql = "INSERT INTO " + m_sqlName + " (pk, " + names.join(", ") + ") VALUES (?, " +
                  placeholders.join(", ") + ")";
    m_updateSql = "UPDATE " + m_sqlName + " SET " + assignments.join(", ") + " WHERE pk = ?";
    m_deleteSql = "DELETE FROM " + m_sqlName + " WHERE pk = ?";
}

// A linear search by property name; it gives nullptr for a property the type lacks, so callers
// must check before using the result.
const Column *Table::column(QByteArrayView property) const
{
    for (const auto &column : m_columns) {
        if (column->property() == property)
            return column.get();
    }
    return nullptr;
}

namespace {

// Wraps a getter and setter pair of record type R as a column under the given property name.
template <typename R, auto Get, auto Set> std::unique_ptr<Column> property(const char *name)
{
    return std::make_unique<PropertyColumn<R, Get, Set>>(name);
}

// A fold pushes each column in argument order; an initializer list could not be used here, since
// its elements are const and a unique_ptr cannot be moved out of one.
template <typename... Columns> std::vector<std::unique_ptr<Column>> columnList(Columns... columns)
{
    std::vector<std::unique_ptr<Column>> list;
    (list.push_back(std::move(columns)), ...);
    return list;
}

Table makeGroupTable()
{
    // Groups are loaded at open; they hold an identifier, a name, a sort index and an optional
    // colour.
    return {
        RecordType::group, "serverGroups", [] { return new ServerGroup; }, true,
        columnList(property<Record, &Record::id, &Record::setId>("id"),
                   property<ServerGroup, &ServerGroup::name, &ServerGroup::setName>("name"),
                   property<ServerGroup, &ServerGroup::sortIndex, &ServerGroup::setSortIndex>("sortIndex"),
                   property<ServerGroup, &ServerGroup::colorHex, &ServerGroup::setColorHex>("colorHex"))};
}

Table makeTagTable()
{
    return {RecordType::tag, "tags", [] { return new Tag; }, true,
            columnList(property<Record, &Record::id, &Record::setId>("id"),
                       property<Tag, &Tag::name, &Tag::setName>("name"))};
}

// The generated SQL names every column, so this order need not follow the CREATE TABLE order;
// notes is a DeferredColumn and the group is a RelationColumn stored as groupPk.
Table makeServerTable()
{
    using S = Server;
    return {
        RecordType::server, "servers", [] { return new Server; }, true,
        columnList(
            property<Record, &Record::id, &Record::setId>("id"), property<S, &S::name, &S::setName>("name"),
            property<S, &S::host, &S::setHost>("host"), property<S, &S::domain, &S::setDomain>("domain"),
            property<S, &S::port, &S::setPort>("port"),
            property<S, &S::username, &S::setUsername>("username"),
            property<S, &S::environmentRaw, &S::setEnvironmentRaw>("environmentRaw"),
            property<S, &S::authModeRaw, &S::setAuthModeRaw>("authModeRaw"),
            property<S, &S::privateKeyPath, &S::setPrivateKeyPath>("privateKeyPath"),
            std::make_unique<DeferredColumn<S, &S::heldNotes, &S::notes, &S::setNotes, &S::notesStored>>(
                "notes"),
            property<S, &S::owner, &S::setOwner>("owner"),
            property<S, &S::expiryDate, &S::setExpiryDate>("expiryDate"),
            property<S, &S::osVersion, &S::setOsVersion>("osVersion"),
            property<S, &S::region, &S::setRegion>("region"),
            property<S, &S::createdAt, &S::setCreatedAt>("createdAt"),
            property<S, &S::updatedAt, &S::setUpdatedAt>("updatedAt"),
            property<S, &S::lastConnectedAt, &S::setLastConnectedAt>("lastConnectedAt"),
            property<S, &S::lastProbeAt, &S::setLastProbeAt>("lastProbeAt"),
            property<S, &S::lastLatencyMs, &S::setLastLatencyMs>("lastLatencyMs"),
            std::make_unique<RelationColumn<S, ServerGroup, &S::group, &S::setGroup>>("group", "groupPk"))};
}

Table makeSessionTable()
{
    using R = SessionRecord;
    // The false flag keeps session records out of the load at open; each one links to its server
    // through the serverPk relation.
    return {RecordType::session, "sessionRecords", [] { return new SessionRecord; }, false,
            columnList(
                property<Record, &Record::id, &Record::setId>("id"),
                std::make_unique<RelationColumn<R, Server, &R::server, &R::setServer>>("server", "serverPk"),
                property<R, &R::startedAt, &R::setStartedAt>("startedAt"),
                property<R, &R::endedAt, &R::setEndedAt>("endedAt"),
                property<R, &R::durationSeconds, &R::setDurationSeconds>("durationSeconds"),
                property<R, &R::exitCode, &R::setExitCode>("exitCode"),
                property<R, &R::endReasonRaw, &R::setEndReasonRaw>("endReasonRaw"))};
}

} // namespace

const Table &Table::of(RecordType type)
{
    // The array order (server, group, tag, session) must match the RecordType values, because of
    // indexes it by size_t(type); C++ builds this static only once, on the first call, even when
    // several threads make that call.
    static const std::array<Table, 4> tables{makeServerTable(), makeGroupTable(), makeTagTable(),
                                             makeSessionTable()};
    return tables[std::size_t(type)];
}
