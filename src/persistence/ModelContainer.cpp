#include "persistence/ModelContainer.h"

#include "persistence/ModelContext.h"
#include "persistence/SqliteDatabase.h"

ModelContainer::ModelContainer(std::unique_ptr<SqliteDatabase> database,
                               std::unique_ptr<ModelContext> context, QString location)
    : m_database(std::move(database)), m_context(std::move(context)), m_location(std::move(location))
{
}

// The context (and every record) goes before the connection it reads from.
ModelContainer::~ModelContainer()
{
    m_context.reset();
}
