#pragma once

#include "models/Server.h"
#include "models/ServerGroup.h"
#include "models/SessionRecord.h"
#include "models/Tag.h"
#include "persistence/ModelContainer.h"
#include "persistence/ModelContext.h"
#include "persistence/Persistence.h"
#include "persistence/SqliteDatabase.h"
#include "persistence/SqliteStatement.h"

#include <QtTest>

#include <memory>

// Opens (and reopens) a real store file in a test's temporary folder.
inline std::unique_ptr<ModelContainer> openStore(const QString &path)
{
    auto container = Persistence::openContainer(path);
    if (!container) {
        qWarning() << "cannot open store:" << container.error().description();
        return nullptr;
    }
    return std::move(*container);
}

// Runs SQL on the file behind the application's back, through a second connection: to make a
// later save fail with a trigger, or to count rows the context may not have loaded.
inline qint64 queryInteger(const QString &path, const char *sql)
{
    auto database = SqliteDatabase::open(path);
    if (!database)
        return -1;
    auto statement = (*database)->prepare(sql);
    if (!statement || statement->step() != SqliteStatement::Step::row)
        return -1;
    return statement->int64(0);
}

inline bool executeSql(const QString &path, const char *sql)
{
    auto database = SqliteDatabase::open(path);
    return database && (*database)->execute(sql, StoreError::Kind::writeFailed).hasValue();
}

inline QDateTime utc(const char *isoText)
{
    return QDateTime::fromString(QString::fromLatin1(isoText), Qt::ISODateWithMs);
}

inline QString queryText(const QString &path, const char *sql)
{
    auto database = SqliteDatabase::open(path);
    if (!database)
        return {};
    auto statement = (*database)->prepare(sql);
    if (!statement || statement->step() != SqliteStatement::Step::row)
        return {};
    return statement->text(0);
}
