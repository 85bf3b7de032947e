/*
 * Formats a date relative to now with ICU's relative date formatter for zh_CN in long style.
 * format() moves both times to local time and treats a date up to a minute after now as now. It
 * then measures the gap in whole years, months, weeks, days, hours, minutes or seconds and passes
 * the signed amount to the formatter, which is built once per process. When the formatter cannot
 * be built or fails to format, a short Chinese date is returned instead.
 */
#include "ui/components/RelativeTime.h"

#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/unistr.h>

#include <memory>

namespace {

struct Difference {
    qint64 amount;
    URelativeDateTimeUnit unit;
};

// Whole calendar units from the earlier to the later date, largest first, in local time.
Difference largestUnit(const QDateTime &earlier, const QDateTime &later)
{
    QDateTime cursor = earlier;
    // Starts from the year difference and steps back one when adding it overshoots. From November
    // of one year to February of the next the difference is 1, but a full year has not passed, so
    // years is 0.
    int years = later.date().year() - cursor.date().year();
    if (cursor.addYears(years) > later)
        --years;
    cursor = cursor.addYears(years);
    if (years != 0)
        return {years, UDAT_REL_UNIT_YEAR};

    // Applies the same overshoot correction to months, counted from the cursor after the years
    // were added.
    int months =
        (later.date().year() - cursor.date().year()) * 12 + later.date().month() - cursor.date().month();
    if (cursor.addMonths(months) > later)
        --months;
    cursor = cursor.addMonths(months);
    if (months != 0)
        return {months, UDAT_REL_UNIT_MONTH};

    qint64 days = cursor.daysTo(later);
    if (cursor.addDays(days) > later)
        --days;
    cursor = cursor.addDays(days);
    // Seven or more days are reported as whole weeks, rounded down: 13 days gives 1 week.
    if (days >= 7)
        return {days / 7, UDAT_REL_UNIT_WEEK};
    if (days != 0)
        return {days, UDAT_REL_UNIT_DAY};

    // Below a day the remaining seconds are divided and rounded down: 7199 seconds gives 1 hour,
    // 119 gives 1 minute.
    const qint64 seconds = cursor.secsTo(later);
    if (seconds >= 3600)
        return {seconds / 3600, UDAT_REL_UNIT_HOUR};
    if (seconds >= 60)
        return {seconds / 60, UDAT_REL_UNIT_MINUTE};
    return {seconds, UDAT_REL_UNIT_SECOND};
}

const icu::RelativeDateTimeFormatter *formatter()
{
    // Built on the first call only. A failed build is stored as null and not retried, so every
    // later call takes the fallback.
    static const std::unique_ptr<icu::RelativeDateTimeFormatter> instance = [] {
        UErrorCode status = U_ZERO_ERROR;
        auto made = std::make_unique<icu::RelativeDateTimeFormatter>(
            icu::Locale("zh", "CN"), nullptr, UDAT_STYLE_LONG, UDISPCTX_CAPITALIZATION_NONE, status);
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    return instance.get();
}

} // namespace

namespace RelativeTime {

QString format(const QDateTime &date, const QDateTime &now)
{
    const QDateTime localNow = now.toLocalTime();
    // `now` is read at the turn of each minute, so what happened since lies up to a minute ahead
    // of it: that is now, not "in 30 seconds".
    const QDateTime localDate =
        localNow < date && date <= localNow.addSecs(60) ? localNow : date.toLocalTime();
    // Equal times take the past branch with an amount of 0.
    const bool past = localDate <= localNow;
    const Difference difference = past ? largestUnit(localDate, localNow) : largestUnit(localNow, localDate);
    // ICU reads a negative offset as past and a positive one as future.
    const double offset = past ? -double(difference.amount) : double(difference.amount);

    const icu::RelativeDateTimeFormatter *icuFormatter = formatter();
    if (!icuFormatter)
        return QLocale(QLocale::Chinese, QLocale::China).toString(localDate, QLocale::ShortFormat);
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString text;
    icuFormatter->format(offset, difference.unit, text, status);
    if (U_FAILURE(status))
        return QLocale(QLocale::Chinese, QLocale::China).toString(localDate, QLocale::ShortFormat);
    // ICU's UnicodeString holds UTF-16 like QChar, so its buffer can be copied in as it is.
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

} // namespace RelativeTime
