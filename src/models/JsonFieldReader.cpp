/*
 * Converts the JSON values of a backup file into typed fields. Each public reader finds its key
 * through field(), which treats absent and null alike, then hands the value to a converter:
 * toInteger, toDate, toUuid or the local toText. required() and optional() differ only on an
 * absent key, and take() turns a failed conversion into a default value while clearing m_ok. The
 * flag is never set back, so one bad field fails the whole object.
 */
#include "models/JsonFieldReader.h"

#include <QJsonArray>

#include <cmath>

namespace {

// Doubles carry integers exactly only up to 2^53; a larger value written with a fraction or an
// exponent has already lost digits, so it is refused rather than silently changed.
constexpr double largestExactDouble = 9007199254740992.0;

// The value of `count` decimal digits at `at`, or -1.
int digits(QStringView text, qsizetype at, int count)
{
    // Example: digits("2025-03-01…", 5, 2) reads "03" and returns 3. A sign, space or letter
    // anywhere in the span returns -1, which every caller treats as out of range. The caller has
    // already checked the text length, so the span stays inside the string.
    int value = 0;
    for (qsizetype i = at; i < at + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

bool isHex(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

} // namespace

std::optional<qint64> JsonFieldReader::toInteger(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    // A value held as a 64-bit integer reports LongLong and is returned unchanged, even above
    // 2^53. Only numbers held as doubles go on to the checks below.
    const QVariant variant = value.toVariant();
    if (variant.typeId() == QMetaType::LongLong)
        return variant.toLongLong();
    const double number = value.toDouble();
    // Example: 3.0 passes and becomes 3, 2.5 fails the trunc test, 1e300 fails the magnitude test,
    // and NaN or infinity fail isfinite.
    if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) > largestExactDouble)
        return std::nullopt;
    return static_cast<qint64>(number);
}

// The internet date-time form with whole seconds: 2025-03-01T08:30:00Z, or with an offset such as
// +08:00. Read by hand: a backup holds hundreds of thousands of them.
std::optional<QDateTime> JsonFieldReader::toDate(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    // The length decides the form: 20 characters for "…Z" and 25 for "…+08:00". Any other length,
    // such as one with fractional seconds, is refused.
    const bool utc = text.size() == 20 && text[19] == u'Z';
    const bool offset = text.size() == 25 && (text[19] == u'+' || text[19] == u'-') && text[22] == u':';
    if (!(utc || offset) || text[4] != u'-' || text[7] != u'-' || text[10] != u'T' || text[13] != u':' ||
        text[16] != u':')
        return std::nullopt;
    const int year = digits(text, 0, 4);
    const int month = digits(text, 5, 2);
    const int day = digits(text, 8, 2);
    const int hour = digits(text, 11, 2);
    const int minute = digits(text, 14, 2);
    const int second = digits(text, 17, 2);
    // QDate::isValid checks the calendar, so 2025-02-30 fails. A -1 from digits in any time field
    // fails the range tests.
    if (!QDate::isValid(year, month, day) || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59)
        return std::nullopt;
    int offsetSeconds = 0;
    if (offset) {
        const int offsetHours = digits(text, 20, 2);
        const int offsetMinutes = digits(text, 23, 2);
        if (offsetHours < 0 || offsetHours > 23 || offsetMinutes < 0 || offsetMinutes > 59)
            return std::nullopt;
        // Worked example: "2025-03-01T08:30:00+08:00" gives offsetSeconds 28800, and subtracting
        // it below yields 00:30:00 UTC on the same day.
        offsetSeconds = (text[19] == u'+' ? 1 : -1) * (offsetHours * 3600 + offsetMinutes * 60);
    }
    constexpr qint64 unixEpochDay = 2440588;
    // Julian day 2440588 is 1970-01-01, so the difference counts days since the Unix epoch. The
    // seconds are built as UTC arithmetic, with no time-zone lookup.
    const qint64 days = QDate(year, month, day).toJulianDay() - unixEpochDay;
    const qint64 seconds = days * 86400 + hour * 3600 + minute * 60 + second - offsetSeconds;
    const QDateTime date = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
    // An offset can push a date out of the four-digit years in UTC, where it could not be
    // written back in this form.
    if (date.date().year() < 1 || date.date().year() > 9999)
        return std::nullopt;
    return date;
}

// The 36-character hyphenated form, in either case.
std::optional<QUuid> JsonFieldReader::toUuid(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < 36; ++i) {
        // Positions 8, 13, 18 and 23 must be hyphens, giving the 8-4-4-4-12 layout, and every
        // other position must be a hex digit. Braced or 32-digit forms are therefore refused
        // before QUuid::fromString sees them.
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? text[i] != u'-' : !isHex(text[i].unicode()))
            return std::nullopt;
    }
    return QUuid::fromString(text);
}

namespace {

// JSON may escape half of a surrogate pair on its own ("\uDDDD"); that is no character, could
// not be written back as UTF-8, and becomes the replacement character here.
QString withoutLoneSurrogates(QString text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A high surrogate followed by a low one is a valid pair, and both halves are skipped. Any
        // other surrogate, high or low, is replaced in place.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            text[i] = QChar::ReplacementCharacter;
    }
    return text;
}

std::optional<QString> toText(const QJsonValue &value)
{
    return value.isString() ? std::optional(withoutLoneSurrogates(value.toString())) : std::nullopt;
}

} // namespace

JsonFieldReader::Field JsonFieldReader::field(QLatin1StringView key) const
{
    const QJsonValue value = m_object.value(key);
    // Absent and null both count as absent. An optional field written as null therefore reads as
    // nullopt, and a required one fails.
    return {value, value.isUndefined() || value.isNull()};
}

template <typename T> T JsonFieldReader::take(const std::optional<T> &converted)
{
    if (converted)
        return *converted;
    m_ok = false;
    return T{};
}

template <typename T, typename Convert> T JsonFieldReader::required(QLatin1StringView key, Convert convert)
{
    const Field found = field(key);
    // A missing required key fails without calling the converter.
    if (found.absent) {
        m_ok = false;
        return T{};
    }
    return take<T>(convert(found.value));
}

template <typename T, typename Convert>
std::optional<T> JsonFieldReader::optional(QLatin1StringView key, Convert convert)
{
    const Field found = field(key);
    // An absent optional key is not a failure. A present value of the wrong type still fails
    // through take().
    if (found.absent)
        return std::nullopt;
    return take<T>(convert(found.value));
}

QString JsonFieldReader::string(QLatin1StringView key)
{
    return required<QString>(key, toText);
}

std::optional<QString> JsonFieldReader::optionalString(QLatin1StringView key)
{
    return optional<QString>(key, toText);
}

qint64 JsonFieldReader::integer(QLatin1StringView key)
{
    return required<qint64>(key, toInteger);
}

std::optional<qint64> JsonFieldReader::optionalInteger(QLatin1StringView key)
{
    return optional<qint64>(key, toInteger);
}

QDateTime JsonFieldReader::date(QLatin1StringView key)
{
    return required<QDateTime>(key, toDate);
}

std::optional<QDateTime> JsonFieldReader::optionalDate(QLatin1StringView key)
{
    return optional<QDateTime>(key, toDate);
}

QUuid JsonFieldReader::uuid(QLatin1StringView key)
{
    return required<QUuid>(key, toUuid);
}

std::optional<QUuid> JsonFieldReader::optionalUuid(QLatin1StringView key)
{
    return optional<QUuid>(key, toUuid);
}

QList<QUuid> JsonFieldReader::uuids(QLatin1StringView key)
{
    // One malformed entry rejects the whole list, so the field fails instead of returning only the
    // good entries.
    return required<QList<QUuid>>(key, [](const QJsonValue &value) -> std::optional<QList<QUuid>> {
        if (!value.isArray())
            return std::nullopt;
        const QJsonArray entries = value.toArray();
        QList<QUuid> ids;
        ids.reserve(entries.size());
        for (const QJsonValue &entry : entries) {
            const auto id = toUuid(entry);
            if (!id)
                return std::nullopt;
            ids.append(*id);
        }
        return ids;
    });
}

QJsonArray JsonFieldReader::objects(QLatin1StringView key)
{
    // Only the array itself is checked; its elements are left for the caller to read, for example
    // with GroupDTO::fromJson.
    return required<QJsonArray>(key, [](const QJsonValue &value) {
        return value.isArray() ? std::optional(value.toArray()) : std::nullopt;
    });
}
