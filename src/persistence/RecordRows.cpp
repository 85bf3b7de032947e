/*
 * Moves values between records and the parameters or result columns of SQLite statements, always
 * walking the table's own column list so the order lives in one place. read takes the record's
 * columns from result index 1 onward, past the key at index 0. bind shifts its parameter numbers
 * by the kind of write so the key sits first for an insert and last for an update. bindSession
 * writes a session insert without a record, using a field order looked up once from the same
 * column list.
 */
#include "persistence/RecordRows.h"

#include "models/SessionEndReason.h"
#include "models/SessionRecordDTO.h"
#include "persistence/SqliteStatement.h"
#include "persistence/Table.h"

#include <algorithm>
#include <array>

namespace {

// An end reason as a record stores it: one this version does not know reads as the fallback.
QByteArrayView storedEndReason(QStringView raw)
{
    const SessionEndReason reason = fromRawValue<SessionEndReason>(raw);
    for (const auto &entry : RawValueTable<SessionEndReason>::entries) {
        if (entry.value == reason)
            return entry.raw;
    }
    // Reached only when the parsed reason has no entry in the table; the first entry's raw text is
    // then stored.
    return RawValueTable<SessionEndReason>::entries.front().raw;
}

// The values of a session row written without a record, in the order of the table's columns
// (found once by their property names, so the table stays the one place that lays out the row).
enum class SessionField { id, server, startedAt, endedAt, durationSeconds, exitCode, endReasonRaw };

// Built once on first use; the list holds one field per session column, in column order, so the
// i-th field belongs to parameter i + 2 of the insert.
const std::vector<SessionField> &sessionFields()
{
    static const std::vector<SessionField> fields = [] {
        static constexpr std::array<std::pair<const char *, SessionField>, 7> named{{
            {"id", SessionField::id},
            {"server", SessionField::server},
            {"startedAt", SessionField::startedAt},
            {"endedAt", SessionField::endedAt},
            {"durationSeconds", SessionField::durationSeconds},
            {"exitCode", SessionField::exitCode},
            {"endReasonRaw", SessionField::endReasonRaw},
        }};
        std::vector<SessionField> list;
        for (const auto &column : Table::of(RecordType::session).columns()) {
            const auto found = std::find_if(named.begin(), named.end(), [&](const auto &entry) {
                return column->property() == entry.first;
            });
            // Every session column must have a property named above, or the row could not be laid
            // out without a record.
            Q_ASSERT(found != named.end());
            list.push_back(found->second);
        }
        return list;
    }();
    return fields;
}

} // namespace

namespace RecordRows {

void read(const Table &table, Record &record, const SqliteStatement &row, const RecordResolver &resolve)
{
    const auto &columns = table.columns();
    for (std::size_t i = 0; i < columns.size(); ++i)
        columns[i]->read(record, row, int(i) + 1, resolve);
}

void bind(const Table &table, const Record &record, SqliteStatement &statement, Write write)
{
    // An insert names the key first, an update last.
    const bool isInsert = write == Write::insert;
    // With three columns, an insert binds them to parameters 2, 3 and 4 and null to 1, while an
    // update binds them to 1, 2 and 3 and the key to 4.
    const int firstColumn = isInsert ? 2 : 1;
    const auto &columns = table.columns();
    for (std::size_t i = 0; i < columns.size(); ++i)
        columns[i]->bind(record, statement, firstColumn + int(i));
    if (isInsert)
        statement.bindNull(1);
    else
        statement.bindInt64(int(columns.size()) + 1, record.storeKey());
}

void bindSession(const SessionRecordDTO &values, const QUuid &id, qint64 serverKey,
                 SqliteStatement &statement)
{
    const auto &fields = sessionFields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // Parameter 1 is the key, left null at the end so the store assigns the row its key.
        const int index = 2 + int(i);
        switch (fields[i]) {
        case SessionField::id:
            SqlCodec::bind(statement, index, id);
            break;
        case SessionField::server:
            statement.bindInt64(index, serverKey);
            break;
        case SessionField::startedAt:
            SqlCodec::bind(statement, index, values.startedAt);
            break;
        case SessionField::endedAt:
            SqlCodec::bind(statement, index, values.endedAt);
            break;
        case SessionField::durationSeconds:
            SqlCodec::bind(statement, index, values.durationSeconds);
            break;
        case SessionField::exitCode:
            SqlCodec::bind(statement, index, values.exitCode);
            break;
        case SessionField::endReasonRaw:
            statement.bindUtf8(index, storedEndReason(values.endReason));
            break;
        }
    }
    statement.bindNull(1);
}

} // namespace RecordRows
