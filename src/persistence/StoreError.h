#pragma once

#include <QString>

// Why the model store could not do what was asked. The description is fixed Chinese text for the
// kind, followed by the engine's own message in parentheses when there is one.
class StoreError {
public:
    enum class Kind {
        cannotOpen,  // the file or its folder cannot be opened or created
        damaged,     // not a database, or not one of ours, or corrupt
        newerSchema, // written by a newer version of the application
        busy,        // locked by another process
        diskFull,
        readFailed,
        writeFailed,
        invalidQuery, // a fetch named a property the record type does not have
        importing,    // a backup import holds the store until it ends
    };

    StoreError(Kind kind, QString detail = {});

    // Maps an SQLite result code to the closest kind; `otherwise` covers the rest.
    static StoreError fromSqlite(int resultCode, const QString &message, Kind otherwise);

    Kind kind() const { return m_kind; }
    QString detail() const { return m_detail; }
    QString description() const;

private:
    Kind m_kind;
    QString m_detail;
};
