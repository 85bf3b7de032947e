#include "JsonFieldWriter.h"

#include <QJsonArray>

void JsonFieldWriter::set(QLatin1StringView key, const QList<QUuid> &values)
{
    QJsonArray texts;
    for (const QUuid &id : values)
        texts.append(uuidText(id));
    m_object.insert(key, texts);
}

void JsonFieldWriter::set(QLatin1StringView key, const QJsonArray &values)
{
    m_object.insert(key, values);
}

QString JsonFieldWriter::dateText(const QDateTime &date)
{
    // Sub-second parts are dropped towards the past, also before 1970.
    const qint64 milliseconds = date.toMSecsSinceEpoch();
    const qint64 seconds = milliseconds / 1000 - (milliseconds % 1000 < 0 ? 1 : 0);
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

QString JsonFieldWriter::uuidText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}
