#pragma once

#include "StoreFixture.h"

#include <QStringList>

// Every row and column of a store file as one text, read through a second connection, so that a
// test can show that a failed import left the file exactly as it was.
inline QString storeDump(const QString &path)
{
    struct Query {
        const char *sql;
        int columns;
    };
    static const Query queries[] = {
        {"SELECT pk, id, name, sortIndex, colorHex FROM serverGroups ORDER BY pk", 5},
        {"SELECT pk, id, name FROM tags ORDER BY pk", 3},
        {"SELECT pk, id, name, host, domain, port, username, environmentRaw, authModeRaw, privateKeyPath, "
         "notes, "
         "owner, expiryDate, osVersion, region, createdAt, updatedAt, lastConnectedAt, lastProbeAt, "
         "lastLatencyMs, "
         "groupPk FROM servers ORDER BY pk",
         21},
        {"SELECT serverPk, tagPk, position FROM serverTags ORDER BY serverPk, tagPk", 3},
        {"SELECT pk, id, serverPk, startedAt, endedAt, durationSeconds, exitCode, endReasonRaw FROM "
         "sessionRecords "
         "ORDER BY pk",
         8},
    };
    auto database = SqliteDatabase::open(path);
    if (!database)
        return QStringLiteral("cannot open ") + path;
    QStringList lines;
    for (const Query &query : queries) {
        lines << QString::fromLatin1(query.sql);
        auto statement = (*database)->prepare(query.sql);
        if (!statement)
            return QStringLiteral("cannot read ") + path;
        while (statement->step() == SqliteStatement::Step::row) {
            QStringList values;
            for (int column = 0; column < query.columns; ++column)
                values << (statement->isNull(column) ? QStringLiteral("NULL") : statement->text(column));
            lines << values.join(u'|');
        }
    }
    return lines.join(u'\n');
}
