# The SQLite store: containers, the unit-of-work context, live queries, schema and migrations.
target_sources(tidewickcore PRIVATE
    persistence/Column.h
    persistence/FetchDescriptor.h
    persistence/JumpServerLinks.cpp persistence/JumpServerLinks.h
    persistence/LiveQuery.cpp persistence/LiveQuery.h
    persistence/ModelContainer.cpp persistence/ModelContainer.h
    persistence/ModelContext.cpp persistence/ModelContext.h
    persistence/ModelContextRefresh.cpp
    persistence/ModelContextUnitOfWork.cpp
    persistence/ModelContextWriteSteps.cpp
    persistence/Persistence.cpp persistence/Persistence.h
    persistence/RecordRows.cpp persistence/RecordRows.h
    persistence/ServerTagLinks.cpp persistence/ServerTagLinks.h
    persistence/SqlCodec.h
    persistence/SqliteDatabase.cpp persistence/SqliteDatabase.h
    persistence/SqliteStatement.cpp persistence/SqliteStatement.h
    persistence/StoreError.cpp persistence/StoreError.h
    persistence/Table.cpp persistence/Table.h
    persistence/TidewickMigrationPlan.cpp persistence/TidewickMigrationPlan.h
)
target_link_libraries(tidewickcore PUBLIC PkgConfig::SQLITE3)
