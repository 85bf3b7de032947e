#pragma once

#include "persistence/Column.h"

class QUuid;
class SqliteStatement;
class Table;
struct SessionRecordDTO;

// How records meet the rows of the store file: a row as the table's selectSql() lays it out (the
// key first, then every column) is read into a record, and a record's values are bound to the
// table's insertSql() or updateSql().
namespace RecordRows {

// Reads the columns of `row` into `record`; relationships are found through `resolve`.
void read(const Table &table, Record &record, const SqliteStatement &row, const RecordResolver &resolve);

enum class Write { insert, update };
// Binds the record's columns and its key: an insert binds no key, so that the store gives the row
// one inside the write (another process may have added rows since this one last read the file).
void bind(const Table &table, const Record &record, SqliteStatement &statement, Write write);

// Binds an insert of a session row made straight from a backup's values, without a record, under
// the identifier `id` and for the server whose row has `serverKey`.
void bindSession(const SessionRecordDTO &values, const QUuid &id, qint64 serverKey,
                 SqliteStatement &statement);

} // namespace RecordRows
