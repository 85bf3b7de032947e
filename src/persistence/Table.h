#pragma once

#include "persistence/Column.h"

#include <functional>
#include <memory>
#include <vector>

// How one record type is laid out in the store file, and the statements that read and write it.
class Table {
public:
    Table(RecordType type, QByteArray sqlName, std::function<Record *()> create, bool loadedAtOpen,
          std::vector<std::unique_ptr<Column>> columns);

    RecordType type() const { return m_type; }
    const QByteArray &sqlName() const { return m_sqlName; }
    // Servers, groups and tags are all kept in memory; session records are read when needed.
    bool loadedAtOpen() const { return m_loadedAtOpen; }
    Record *create() const { return m_create(); }
    const std::vector<std::unique_ptr<Column>> &columns() const { return m_columns; }
    const Column *column(QByteArrayView property) const;

    // "SELECT pk, <columns> FROM <table>": the row's columns start at index 1 (a deferred column's
    // is NULL there).
    const QByteArray &selectSql() const { return m_selectSql; }
    const QByteArray &insertSql() const { return m_insertSql; }
    const QByteArray &updateSql() const { return m_updateSql; }
    const QByteArray &deleteSql() const { return m_deleteSql; }

    static const Table &of(RecordType type);

private:
    RecordType m_type;
    QByteArray m_sqlName;
    std::function<Record *()> m_create;
    bool m_loadedAtOpen;
    std::vector<std::unique_ptr<Column>> m_columns;
    QByteArray m_selectSql;
    QByteArray m_insertSql;
    QByteArray m_updateSql;
    QByteArray m_deleteSql;
};
