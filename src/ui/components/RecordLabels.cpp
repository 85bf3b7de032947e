/*
 * Walks ServerEnvironment's raw-value table in the same order for values and labels, so the two
 * lists line up index by index. authModeLabel converts a stored raw string to AuthMode before
 * labelling it.
 */
#include "ui/components/RecordLabels.h"

#include "models/AuthMode.h"
#include "models/ServerEnvironment.h"

QStringList RecordLabels::environmentValues()
{
    QStringList values;
    for (const auto &entry : RawValueTable<ServerEnvironment>::entries)
        values.append(QString::fromLatin1(entry.raw));
    return values;
}

QStringList RecordLabels::environmentLabels()
{
    QStringList labels;
    for (const auto &entry : RawValueTable<ServerEnvironment>::entries)
        labels.append(shortLabel(entry.value));
    return labels;
}

QString RecordLabels::authModeLabel(const QString &raw)
{
    return label(fromRawValue<AuthMode>(raw));
}
