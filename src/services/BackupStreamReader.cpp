#include "services/BackupStreamReader.h"

#include "models/JsonFieldReader.h"
#include "models/SessionEndReason.h"
#include "services/FlatSessionReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

constexpr qsizetype readSize = 4 * 1024 * 1024;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isNumberByte(char c)
{
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// Qt reads an integer beyond 64 bits as a double, and keeps a double that happens to be whole as an
// integer: -9223372036854775809 would become -9223372036854775808. A number is therefore checked
// as written: an integer must fit in 64 bits, and a number with a fraction or an exponent that is
// whole must stay below 2^53, where doubles stop holding every integer.
bool isExactNumber(QByteArrayView token)
{
    const char *begin = token.data();
    const char *end = begin + token.size();
    if (std::none_of(begin, end, [](char c) { return c == '.' || c == 'e' || c == 'E'; })) {
        qint64 value = 0;
        return std::from_chars(begin, end, value).ec != std::errc::result_out_of_range;
    }
    double value = 0;
    const auto parsed = std::from_chars(begin, end, value);
    if (parsed.ec == std::errc::result_out_of_range)
        return false;
    constexpr double firstInexact = 9007199254740992.0;
    return parsed.ec != std::errc() || std::trunc(value) != value || std::fabs(value) < firstInexact;
}

bool endsScalar(char c)
{
    return isSpace(c) || c == ',' || c == '}' || c == ']';
}

// One value of JSON text as Qt reads it, so that every value keeps Qt's rules for numbers, escapes
// and UTF-8.
std::optional<QJsonValue> parseValue(QByteArrayView text)
{
    QByteArray wrapped;
    wrapped.reserve(text.size() + 2);
    wrapped.append('[').append(text).append(']');
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(wrapped, &error);
    if (error.error != QJsonParseError::NoError || document.array().size() != 1)
        return std::nullopt;
    return document.array().first();
}

// A record is small: read it as a document of its own.
std::optional<QJsonValue> parseObject(QByteArrayView text)
{
    if (text.isEmpty() || text.front() != '{')
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromRawData(text.data(), text.size()), &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    return QJsonValue(document.object());
}

// The four raw strings of end reasons share one copy each instead of two million.
void share(SessionRecordDTO &session)
{
    static const std::array<QString, 4> raws = [] {
        std::array<QString, 4> texts;
        for (std::size_t i = 0; i < texts.size(); ++i)
            texts[i] = QString::fromLatin1(RawValueTable<SessionEndReason>::entries[i].raw);
        return texts;
    }();
    for (const QString &raw : raws) {
        if (session.endReason == raw) {
            session.endReason = raw;
            return;
        }
    }
}

template <typename DTO> void share(DTO &)
{
}

// Session records are nearly all of a large backup and are read straight from their bytes when
// they are written the plain way; every other record, and any unusual one, the general way.
template <typename DTO> std::optional<DTO> quickly(QByteArrayView)
{
    return std::nullopt;
}

template <> std::optional<SessionRecordDTO> quickly(QByteArrayView text)
{
    return FlatSessionReader::read(text);
}

} // namespace

BackupStreamReader::BackupStreamReader(Source source) : m_source(std::move(source))
{
}

bool BackupStreamReader::fail(Failure failure)
{
    m_failure = failure;
    return false;
}

bool BackupStreamReader::ensure(qsizetype count)
{
    while (m_buffer.size() - m_position < count) {
        if (m_atEnd)
            return false;
        // Bytes already read are dropped before more are read, so the window only holds the value
        // being read and what follows it.
        if (m_position > 0) {
            m_buffer.remove(0, m_position);
            m_position = 0;
        }
        const qsizetype kept = m_buffer.size();
        m_buffer.resize(kept + std::max(readSize, count));
        const qint64 got = m_source(m_buffer.data() + kept, m_buffer.size() - kept);
        m_buffer.resize(kept + std::max<qint64>(got, 0));
        if (got < 0) {
            m_atEnd = true;
            m_failure = Failure::readError;
            return false;
        }
        if (got == 0)
            m_atEnd = true;
    }
    return true;
}

int BackupStreamReader::peek()
{
    for (;;) {
        if (!ensure(1))
            return -1;
        const char c = m_buffer.at(m_position);
        if (!isSpace(c))
            return static_cast<unsigned char>(c);
        ++m_position;
    }
}

bool BackupStreamReader::expect(char byte)
{
    if (peek() != static_cast<unsigned char>(byte))
        return false;
    ++m_position;
    return true;
}

std::optional<qsizetype> BackupStreamReader::valueLength()
{
    if (peek() < 0)
        return std::nullopt;
    const bool isString = m_buffer.at(m_position) == '"';
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    qsizetype number = -1; // where the number being scanned starts
    qsizetype length = 0;
    const auto numberEnds = [&] {
        const qsizetype start = std::exchange(number, -1);
        return isExactNumber(QByteArrayView(m_buffer.constData() + m_position + start, length - start));
    };
    for (;;) {
        if (!ensure(length + 1)) {
            // A number or literal may end with the input; anything else is cut off.
            if (!inString && depth == 0 && length > 0 && !isString && m_failure != Failure::readError &&
                (number < 0 || numberEnds()))
                return length;
            return std::nullopt;
        }
        // Scans what is in the window before asking for more.
        const char *data = m_buffer.constData() + m_position;
        const qsizetype available = m_buffer.size() - m_position;
        for (; length < available; ++length) {
            const char c = data[length];
            if (number >= 0 && !isNumberByte(c) && !numberEnds())
                return std::nullopt;
            if (inString) {
                if (escaped)
                    escaped = false;
                else if (c == '\\')
                    escaped = true;
                else if (c == '"')
                    inString = false;
                if (!inString && depth == 0)
                    return length + 1;
            } else if (c == '"') {
                inString = true;
            } else if (number < 0 && (c == '-' || (c >= '0' && c <= '9'))) {
                number = length;
            } else if (c == '{' || c == '[') {
                ++depth;
            } else if (c == '}' || c == ']') {
                if (depth == 0)
                    return length > 0 ? std::optional(length) : std::nullopt;
                if (--depth == 0)
                    return length + 1;
            } else if (depth == 0 && endsScalar(c)) {
                return length > 0 ? std::optional(length) : std::nullopt;
            }
        }
    }
}

QByteArrayView BackupStreamReader::take(qsizetype length)
{
    const QByteArrayView view(m_buffer.constData() + m_position, length);
    m_position += length;
    return view;
}

std::optional<QString> BackupStreamReader::key()
{
    if (peek() != '"')
        return std::nullopt;
    const auto length = valueLength();
    if (!length)
        return std::nullopt;
    const QByteArrayView text = take(*length);
    const QByteArrayView inner = text.sliced(1, text.size() - 2);
    if (std::find(inner.begin(), inner.end(), '\\') == inner.end() && inner.isValidUtf8())
        return QString::fromUtf8(inner);
    const auto value = parseValue(text);
    if (!value || !value->isString())
        return std::nullopt;
    return value->toString();
}

std::optional<QJsonValue> BackupStreamReader::scalar()
{
    const auto length = valueLength();
    if (!length)
        return std::nullopt;
    return parseValue(take(*length));
}

template <typename DTO> bool BackupStreamReader::readRecords(QList<DTO> &records)
{
    records.clear();
    if (!expect('['))
        return false;
    if (peek() == ']') {
        ++m_position;
        return true;
    }
    for (;;) {
        const auto length = valueLength();
        if (!length)
            return false;
        const QByteArrayView text = take(*length);
        auto record = quickly<DTO>(text);
        if (!record) {
            const auto object = parseObject(text);
            if (!object)
                return false;
            record = DTO::fromJson(*object);
        }
        if (!record)
            return false;
        share(*record);
        records.append(std::move(*record));
        if (expect(','))
            continue;
        return expect(']');
    }
}

bool BackupStreamReader::readList(List list, BackupDocument &document)
{
    switch (list) {
    case List::groups:
        return readRecords(document.groups);
    case List::tags:
        return readRecords(document.tags);
    case List::servers:
        return readRecords(document.servers);
    case List::sessions:
        return readRecords(document.sessions);
    }
    return false;
}

std::optional<BackupDocument> BackupStreamReader::read()
{
    static const std::array<std::pair<QLatin1StringView, List>, 4> lists{{
        {QLatin1StringView("groups"), List::groups},
        {QLatin1StringView("tags"), List::tags},
        {QLatin1StringView("servers"), List::servers},
        {QLatin1StringView("sessions"), List::sessions},
    }};
    BackupDocument document;
    // The top-level scalars, read with the record rules; the four lists only as present or not.
    QJsonObject root;
    if (!expect('{'))
        return std::nullopt;
    if (peek() != '}') {
        for (;;) {
            const auto name = key();
            if (!name || !expect(':'))
                return std::nullopt;
            const auto listEntry = std::find_if(lists.begin(), lists.end(),
                                                [&](const auto &entry) { return *name == entry.first; });
            if (listEntry != lists.end() && peek() == '[') {
                if (!readList(listEntry->second, document))
                    return std::nullopt;
                root.insert(*name, QJsonArray());
            } else {
                // A list that is null or not an array fails below, like a missing one.
                const auto value = scalar();
                if (!value)
                    return std::nullopt;
                root.insert(*name, *value);
            }
            if (expect(','))
                continue;
            break;
        }
    }
    if (!expect('}') || peek() >= 0 || m_failure == Failure::readError)
        return std::nullopt;

    JsonFieldReader reader(root);
    document.version = reader.integer(QLatin1StringView("version"));
    document.exportedAt = reader.date(QLatin1StringView("exportedAt"));
    for (const auto &entry : lists) {
        if (!root.value(entry.first).isArray())
            return std::nullopt;
    }
    if (!reader.ok())
        return std::nullopt;
    return document;
}
