#include "ui/detail/DetailFormat.h"

#include "models/RawValues.h"
#include "models/Server.h"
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

template <typename T> std::optional<T> optionalFrom(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.value<T>();
}

} // namespace

QString DetailFormat::duration(std::optional<qint64> seconds)
{
    if (!seconds)
        return QStringLiteral("—");
    if (*seconds <= 59)
        return QStringLiteral("%1s").arg(*seconds);
    const qint64 minutes = *seconds / 60;
    const qint64 rest = *seconds % 60;
    if (rest == 0)
        return QStringLiteral("%1m").arg(minutes);
    return QStringLiteral("%1m %2s").arg(minutes).arg(rest);
}

QString DetailFormat::exitText(std::optional<int> code, bool inSheet)
{
    if (code)
        return QStringLiteral("exit %1").arg(*code);
    return inSheet ? QStringLiteral("exit —") : QString();
}

bool DetailFormat::isExpired(const QDate &expiry, const QDate &today)
{
    return expiry < today;
}

QString DetailFormat::expiryText(const std::optional<QDateTime> &expiry, const QDate &today)
{
    if (!expiry)
        return QStringLiteral("—");
    const QDate date = expiry->toLocalTime().date();
    QString text = chinese().toString(date, QLocale::ShortFormat);
    if (isExpired(date, today))
        text += QStringLiteral(" · 已到期");
    return text;
}

QString DetailFormat::lastConnection(const std::optional<QDateTime> &at, const QDateTime &now, bool prefixed)
{
    if (!at)
        return QStringLiteral("从未");
    const QString relative = RelativeTime::format(*at, now);
    return prefixed ? QStringLiteral("上次连接 ") + relative : relative;
}

QString DetailFormat::startText(const QDateTime &at, bool inSheet)
{
    const QDateTime local = at.toLocalTime();
    return chinese().toString(local, inSheet ? QStringLiteral("yyyy年M月d日 HH:mm:ss")
                                             : QStringLiteral("yyyy年M月d日 HH:mm"));
}

QList<SessionRecord *> DetailFormat::newestFirst(QList<SessionRecord *> records, int limit)
{
    std::stable_sort(records.begin(), records.end(),
                     [](const SessionRecord *left, const SessionRecord *right) {
                         return left->startedAt() > right->startedAt();
                     });
    if (limit >= 0 && records.size() > limit)
        records.resize(limit);
    return records;
}

QString DetailFormat::durationText(const QVariant &seconds) const
{
    return duration(optionalFrom<qint64>(seconds));
}

QString DetailFormat::exitLabel(const QVariant &code, bool inSheet) const
{
    return exitText(optionalFrom<int>(code), inSheet);
}

QString DetailFormat::startLabel(const QDateTime &at, bool inSheet) const
{
    return startText(at, inSheet);
}

QString DetailFormat::endReasonLabel(const QString &raw) const
{
    return label(fromRawValue<SessionEndReason>(raw));
}

QString DetailFormat::expiry(Server *server, const QDateTime &now) const
{
    return server ? expiryText(server->expiryDate(), now.toLocalTime().date()) : QString();
}

bool DetailFormat::expired(Server *server, const QDateTime &now) const
{
    return server && server->expiryDate() &&
           isExpired(server->expiryDate()->toLocalTime().date(), now.toLocalTime().date());
}

QString DetailFormat::lastConnectionText(Server *server, bool prefixed, const QDateTime &now) const
{
    return server ? lastConnection(server->lastConnectedAt(), now, prefixed) : QString();
}

QList<SessionRecord *> DetailFormat::sessions(Server *server, int limit) const
{
    return server ? newestFirst(server->sessions(), limit) : QList<SessionRecord *>();
}

QString DetailFormat::keyPath(Server *server) const
{
    return server ? server->privateKeyPath().value_or(QString()) : QString();
}
