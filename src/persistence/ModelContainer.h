#pragma once

#include <QString>

#include <memory>

class ModelContext;
class SqliteDatabase;

// Owns the open store and its one main context for the life of the process.
class ModelContainer {
public:
    ModelContainer(std::unique_ptr<SqliteDatabase> database, std::unique_ptr<ModelContext> context,
                   QString location);
    ~ModelContainer();

    ModelContext *mainContext() const { return m_context.get(); }
    // The store file, or empty for a store that lives in memory.
    QString storeLocation() const { return m_location; }

private:
    std::unique_ptr<SqliteDatabase> m_database;
    std::unique_ptr<ModelContext> m_context;
    QString m_location;
};
