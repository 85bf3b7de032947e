/*
 * Builds the backup text by appending directly to m_text. A stack of Level entries mirrors the
 * open objects and arrays. For each member or element, next() writes the separator, newline,
 * indent and key, and records the key so sorted order can be asserted. open() pushes a level, and
 * close() pops it before writing the closing bracket on its own line. Value helpers escape strings
 * and format dates and identifiers by hand. takeText() adds the final newline and leaves the
 * writer empty.
 */
#include "models/JsonFieldWriter.h"

#include <algorithm>
#include <charconv>
#include <utility>

namespace {

constexpr int indentWidth = 4;

} // namespace

void JsonFieldWriter::reserveFor(qsizetype extra)
{
    // Example: with capacity 1000, size 900 and extra 256, the free room of 100 is too small, so
    // the buffer reserves max(2000, 1156) = 2000.
    if (m_text.capacity() - m_text.size() < extra)
        m_text.reserve(std::max(m_text.capacity() * 2, m_text.size() + extra));
}

QByteArray JsonFieldWriter::takeText()
{
    m_text += '\n';
    return std::exchange(m_text, {});
}

void JsonFieldWriter::appendIndent(qsizetype depth)
{
    static constexpr char spaces[] = "                                ";
    // The 32-space block is appended in chunks. Depth 10 (40 spaces) takes one full chunk and then
    // 8 more spaces.
    for (qsizetype width = depth * indentWidth; width > 0; width -= sizeof spaces - 1)
        m_text.append(spaces, std::min<qsizetype>(width, sizeof spaces - 1));
}

void JsonFieldWriter::next(QLatin1StringView key)
{
    reserveFor(256); // indentation, key, and any number, date or identifier
    // With no level open, the value is the root, so it gets no separator, indent or key.
    if (m_levels.isEmpty())
        return; // the root value
    Level &level = m_levels.last();
    // Array elements pass a null key and skip the order check. In an object, each key must compare
    // greater than the one before, so a repeated key also trips the assertion in debug builds.
    Q_ASSERT_X(key.isNull() || level.empty || level.lastKey < key, "JsonFieldWriter", "keys out of order");
    m_text += level.empty ? "\n" : ",\n";
    level.empty = false;
    level.lastKey = key;
    // The indent depth is the number of open levels, so a member of the root object gets four
    // spaces.
    appendIndent(m_levels.size());
    if (!key.isNull()) {
        m_text += '"';
        m_text += QByteArrayView(key.data(), key.size());
        m_text += "\": ";
    }
}

void JsonFieldWriter::open(char bracket)
{
    m_text += bracket;
    m_levels.append(Level());
}

void JsonFieldWriter::close(char bracket)
{
    // Popping before indenting puts the closing bracket at the depth of its opening line. An empty
    // object at the root comes out as "{", a newline, then "}".
    m_levels.removeLast();
    m_text += '\n';
    appendIndent(m_levels.size());
    m_text += bracket;
}

void JsonFieldWriter::beginObject(QLatin1StringView key)
{
    next(key);
    open('{');
}

void JsonFieldWriter::endObject()
{
    close('}');
}

void JsonFieldWriter::beginArray(QLatin1StringView key)
{
    next(key);
    open('[');
}

void JsonFieldWriter::endArray()
{
    close(']');
}

void JsonFieldWriter::set(QLatin1StringView key, const QString &value)
{
    next(key);
    appendString(value);
}

void JsonFieldWriter::set(QLatin1StringView key, qint64 value)
{
    next(key);
    char text[24];
    // 24 bytes hold any qint64 in decimal: at most 19 digits plus a sign.
    const auto written = std::to_chars(text, text + sizeof text, value);
    m_text.append(text, written.ptr - text);
}

void JsonFieldWriter::set(QLatin1StringView key, const QList<QUuid> &values)
{
    beginArray(key);
    for (const QUuid &id : values) {
        next({});
        appendUuid(id);
    }
    endArray();
}

void JsonFieldWriter::set(QLatin1StringView key, const QDateTime &value)
{
    next(key);
    appendDate(value);
}

void JsonFieldWriter::set(QLatin1StringView key, const QUuid &value)
{
    next(key);
    appendUuid(value);
}

void JsonFieldWriter::appendString(const QString &value)
{
    const QByteArray utf8 = value.toUtf8();
    reserveFor(utf8.size() * 6 + 2); // every byte escaped at worst
    m_text += '"';
    qsizetype plain = 0; // start of the run of bytes that need no escape
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        // Bytes 0x80 and above belong to UTF-8 sequences and are copied as they are. Only control
        // bytes, quote, backslash and slash end the plain run.
        if (c >= 0x20 && c != '"' && c != '\\' && c != '/')
            continue; // UTF-8 passes unchanged
        // The plain run before the escape is flushed in a single append.
        m_text.append(utf8.constData() + plain, i - plain);
        plain = i + 1;
        switch (c) {
        case '"':
            m_text += "\\\"";
            break;
        case '\\':
            m_text += "\\\\";
            break;
        case '/':
            m_text += "\\/";
            break;
        case '\b':
            m_text += "\\b";
            break;
        case '\f':
            m_text += "\\f";
            break;
        case '\n':
            m_text += "\\n";
            break;
        case '\r':
            m_text += "\\r";
            break;
        case '\t':
            m_text += "\\t";
            break;
        default:
            m_text += "\\u00";
            m_text += "0123456789abcdef"[c >> 4];
            m_text += "0123456789abcdef"[c & 0xf];
        }
    }
    m_text.append(utf8.constData() + plain, utf8.size() - plain);
    m_text += '"';
}

void JsonFieldWriter::appendDate(const QDateTime &date)
{
    // Whole seconds in UTC; sub-second parts are dropped towards the past, also before 1970.
    const qint64 milliseconds = date.toMSecsSinceEpoch();
    // Example: -1500 ms gives -1500/1000 = -1 with remainder -500, so seconds becomes -2, rounded
    // toward the past where plain division would give -1.
    const qint64 seconds = milliseconds / 1000 - (milliseconds % 1000 < 0 ? 1 : 0);
    // The double modulo keeps secondOfDay in 0..86399 for negative times: -2 gives 86398, which is
    // 23:59:58.
    const qint64 secondOfDay = ((seconds % 86400) + 86400) % 86400;
    constexpr qint64 unixEpochDay = 2440588;
    int year = 0;
    int month = 0;
    int day = 0;
    // The difference is an exact multiple of 86400, so the division never rounds. For -2 seconds
    // it is -86400, which gives day -1, Julian day 2440587, 1969-12-31.
    QDate::fromJulianDay(unixEpochDay + (seconds - secondOfDay) / 86400).getDate(&year, &month, &day);
    // Written by hand: this runs for every date of every record, and printf is slow at it.
    char text[] = "\"0000-00-00T00:00:00Z\"";
    const auto digits = [&text](int position, int value, int width) {
        // Writes exactly width digits from right to left, so 3 at width 2 becomes "03".
        for (int i = position + width - 1; i >= position; --i, value /= 10)
            text[i] = char('0' + value % 10);
    };
    digits(1, year, 4);
    digits(6, month, 2);
    digits(9, day, 2);
    digits(12, int(secondOfDay / 3600), 2);
    digits(15, int(secondOfDay / 60 % 60), 2);
    digits(18, int(secondOfDay % 60), 2);
    // sizeof text - 1 drops the terminating NUL; the quotes are already part of the template.
    m_text.append(text, sizeof text - 1);
}

void JsonFieldWriter::appendUuid(const QUuid &id)
{
    // Upper-case canonical form, written without the allocations of QUuid::toString().
    const QByteArray bytes = id.toRfc4122();
    // 38 bytes hold 32 hex digits, 4 hyphens and 2 quotes.
    char text[38];
    qsizetype length = 0;
    text[length++] = '"';
    for (int i = 0; i < 16; ++i) {
        // Hyphens before bytes 4, 6, 8 and 10 produce the 8-4-4-4-12 grouping.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text[length++] = '-';
        const auto byte = static_cast<unsigned char>(bytes[i]);
        text[length++] = "0123456789ABCDEF"[byte >> 4];
        text[length++] = "0123456789ABCDEF"[byte & 0xf];
    }
    text[length++] = '"';
    m_text.append(text, length);
}
