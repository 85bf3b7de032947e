#include "JsonFieldReader.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <cmath>

namespace {

// Doubles carry integers exactly only up to 2^53; a larger value written with a fraction or an
// exponent has already lost digits, so it is refused rather than silently changed.
constexpr double largestExactDouble = 9007199254740992.0;

} // namespace

std::optional<qint64> JsonFieldReader::toInteger(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const QVariant variant = value.toVariant();
    if (variant.typeId() == QMetaType::LongLong)
        return variant.toLongLong();
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) > largestExactDouble)
        return std::nullopt;
    return static_cast<qint64>(number);
}

std::optional<QDateTime> JsonFieldReader::toDate(const QJsonValue &value)
{
    // The internet date-time form with whole seconds: 2025-03-01T08:30:00Z or with an offset.
    static const QRegularExpression form(
        QStringLiteral(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(Z|[+-]\d{2}:\d{2})$)"));
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    if (!form.match(text).hasMatch())
        return std::nullopt;
    const QDateTime date = QDateTime::fromString(text, Qt::ISODate).toUTC();
    // An offset can push a date out of the four-digit years in UTC, where it could not be
    // written back in this form.
    if (!date.isValid() || date.date().year() < 1 || date.date().year() > 9999)
        return std::nullopt;
    return date;
}

std::optional<QUuid> JsonFieldReader::toUuid(const QJsonValue &value)
{
    static const QRegularExpression form(QStringLiteral(
        "^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    if (!form.match(text).hasMatch())
        return std::nullopt;
    return QUuid::fromString(text);
}

bool JsonFieldReader::absent(QLatin1StringView key) const
{
    const QJsonValue value = m_object.value(key);
    return value.isUndefined() || value.isNull();
}

QJsonValue JsonFieldReader::present(QLatin1StringView key)
{
    if (absent(key))
        m_ok = false;
    return m_object.value(key);
}

QString JsonFieldReader::string(QLatin1StringView key)
{
    const QJsonValue value = present(key);
    return value.isString() ? value.toString() : fail<QString>();
}

std::optional<QString> JsonFieldReader::optionalString(QLatin1StringView key)
{
    if (absent(key))
        return std::nullopt;
    return string(key);
}

qint64 JsonFieldReader::integer(QLatin1StringView key)
{
    const auto number = toInteger(present(key));
    return number ? *number : fail<qint64>();
}

std::optional<qint64> JsonFieldReader::optionalInteger(QLatin1StringView key)
{
    if (absent(key))
        return std::nullopt;
    return integer(key);
}

QDateTime JsonFieldReader::date(QLatin1StringView key)
{
    const auto date = toDate(present(key));
    return date ? *date : fail<QDateTime>();
}

std::optional<QDateTime> JsonFieldReader::optionalDate(QLatin1StringView key)
{
    if (absent(key))
        return std::nullopt;
    return date(key);
}

QUuid JsonFieldReader::uuid(QLatin1StringView key)
{
    const auto id = toUuid(present(key));
    return id ? *id : fail<QUuid>();
}

std::optional<QUuid> JsonFieldReader::optionalUuid(QLatin1StringView key)
{
    if (absent(key))
        return std::nullopt;
    return uuid(key);
}

QList<QUuid> JsonFieldReader::uuids(QLatin1StringView key)
{
    const QJsonValue value = present(key);
    if (!value.isArray())
        return fail<QList<QUuid>>();
    const QJsonArray entries = value.toArray();
    QList<QUuid> ids;
    ids.reserve(entries.size());
    for (const QJsonValue &entry : entries) {
        const auto id = toUuid(entry);
        if (!id)
            return fail<QList<QUuid>>();
        ids.append(*id);
    }
    return ids;
}

QJsonArray JsonFieldReader::objects(QLatin1StringView key)
{
    const QJsonValue value = present(key);
    return value.isArray() ? value.toArray() : fail<QJsonArray>();
}
