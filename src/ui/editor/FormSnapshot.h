#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>

// The editor's form exactly as typed (nothing trimmed). Two snapshots compare field by field:
// the form is unsaved while the current one differs from the one taken when the sheet opened.
struct FormSnapshot {
    QString name;
    QString host;
    QString domain;
    QString port;
    QString username;
    QString environmentRaw;
    QUuid groupID; // null: no group
    QString authModeRaw;
    QString password;
    QString privateKeyPath;
    QString owner;
    QString osVersion;
    QString region;
    QString notes;
    QStringList tags; // order matters
    bool hasExpiry = false;
    QDateTime expiryDate;
    QUuid jumpServerID; // null: connects directly

    bool operator==(const FormSnapshot &) const = default;
};
