/*
 * Turns session, expiry and connection values into the Chinese display strings of the server
 * detail, and orders session records for display. QVariant inputs treat both an invalid and a null
 * value as missing. Dates are converted to local time before they are formatted or compared. Every
 * function is static and keeps no state.
 */
#include "ui/detail/DetailFormat.h"

#include "models/RawValues.h"
#include "models/SessionEndReason.h"
#include "models/SessionRecord.h"
#include "ui/components/RelativeTime.h"

#include <QLocale>

#include <algorithm>

namespace {

QLocale chinese()
{
    return QLocale(QLocale::Chinese, QLocale::China);
}

bool isNone(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

} // namespace

QString DetailFormat::durationText(const QVariant &seconds)
{
    if (isNone(seconds))
        return QStringLiteral("—");
    const qint64 total = seconds.toLongLong();
    // Negative values also take this branch. For 90, minutes is 1 and rest is 30, giving "1m 30s";
    // 120 has rest 0 and gives "2m".
    if (total <= 59)
        return QStringLiteral("%1s").arg(total);
    const qint64 minutes = total / 60;
    const qint64 rest = total % 60;
    if (rest == 0)
        return QStringLiteral("%1m").arg(minutes);
    return QStringLiteral("%1m %2s").arg(minutes).arg(rest);
}

QString DetailFormat::exitText(const QVariant &code, bool inSheet)
{
    if (!isNone(code))
        return QStringLiteral("exit %1").arg(code.toInt());
    return inSheet ? QStringLiteral("exit —") : QString();
}

QString DetailFormat::startText(const QDateTime &at, bool inSheet)
{
    const QDateTime local = at.toLocalTime();
    return chinese().toString(local, inSheet ? QStringLiteral("yyyy年M月d日 HH:mm:ss")
                                             : QStringLiteral("yyyy年M月d日 HH:mm"));
}

QString DetailFormat::endReasonText(const QString &raw)
{
    return label(fromRawValue<SessionEndReason>(raw));
}

bool DetailFormat::isExpired(const QDate &expiry, const QDate &today)
{
    return expiry < today;
}

QString DetailFormat::expiryText(const std::optional<QDateTime> &expiry, const QDate &today)
{
    if (!expiry)
        return QStringLiteral("—");
    // The expiry is compared by its local calendar date, so its time of day plays no part.
    const QDate date = expiry->toLocalTime().date();
    QString text = chinese().toString(date, QLocale::ShortFormat);
    if (isExpired(date, today))
        text += QStringLiteral(" · 已到期");
    return text;
}

QString DetailFormat::lastConnectionText(const std::optional<QDateTime> &at, const QDateTime &now,
                                         bool prefixed)
{
    if (!at)
        return QStringLiteral("从未");
    const QString relative = RelativeTime::format(*at, now);
    return prefixed ? QStringLiteral("上次连接 ") + relative : relative;
}

QList<SessionRecord *> DetailFormat::newestFirst(QList<SessionRecord *> records, int limit)
{
    // The sort is stable, so records with equal start times keep their incoming order. The list
    // arrives by value, so the caller's list is untouched.
    std::stable_sort(records.begin(), records.end(),
                     [](const SessionRecord *left, const SessionRecord *right) {
                         return left->startedAt() > right->startedAt();
                     });
    // A limit of 0 empties the list; a limit at or above the size leaves it whole.
    if (limit >= 0 && records.size() > limit)
        records.resize(limit);
    return records;
}
