/*
 * Reads one session record straight from its bytes with a small scanner. Cursor walks the bytes,
 * skipping whitespace and yielding quoted keys and values of three accepted kinds. read keeps the
 * seven known keys in values and seen, and still requires unknown keys to carry an accepted value.
 * It then checks each field's kind and converts it with JsonFieldReader into a SessionRecordDTO.
 * Any byte the scanner does not accept, or a missing or mistyped field, yields nothing.
 */
#include "services/FlatSessionReader.h"

#include "models/JsonFieldReader.h"

#include <charconv>
#include <limits>

namespace FlatSessionReader {

namespace {

// other stands for anything the scanner cannot take: objects, arrays, booleans, floats, and
// escaped or non-ASCII strings. read rejects the whole record on it.
enum class Kind { string, integer, null, other };

struct Value {
    Kind kind = Kind::other;
    // The view points into the record's bytes, so a Value must not outlive them.
    QByteArrayView text; // a string's content, or an integer's digits
};

class Cursor {
public:
    explicit Cursor(QByteArrayView bytes) : m_at(bytes.begin()), m_end(bytes.end()) {}

    void skipSpace()
    {
        while (m_at != m_end && (*m_at == ' ' || *m_at == '\t' || *m_at == '\n' || *m_at == '\r'))
            ++m_at;
    }
    bool take(char c)
    {
        skipSpace();
        if (m_at == m_end || *m_at != c)
            return false;
        ++m_at;
        return true;
    }
    bool atEnd()
    {
        skipSpace();
        return m_at == m_end;
    }
    // Printable ASCII without escapes only.
    std::optional<QByteArrayView> plainString()
    {
        if (!take('"'))
            return std::nullopt;
        const char *begin = m_at;
        while (m_at != m_end && *m_at != '"') {
            if (*m_at == '\\' || static_cast<unsigned char>(*m_at) < 0x20 ||
                static_cast<unsigned char>(*m_at) > 0x7e)
                return std::nullopt;
            ++m_at;
        }
        if (m_at == m_end)
            return std::nullopt;
        // The length excludes both quotes, and m_at++ steps past the closing one; "ab" gives a
        // view of length 2.
        return QByteArrayView(begin, m_at++ - begin);
    }
    Value value()
    {
        skipSpace();
        if (m_at == m_end)
            return {};
        if (*m_at == '"') {
            const auto text = plainString();
            return text ? Value{Kind::string, *text} : Value{};
        }
        // Only the four bytes are compared: in nullx the x is left over and later fails take(',')
        // or take('}').
        if (m_end - m_at >= 4 && QByteArrayView(m_at, 4) == "null") {
            m_at += 4;
            return {Kind::null, {}};
        }
        // An integer as JSON writes it: an optional minus, then 0 or digits without a leading 0.
        const char *begin = m_at;
        if (*m_at == '-')
            ++m_at;
        const char *digits = m_at;
        while (m_at != m_end && *m_at >= '0' && *m_at <= '9')
            ++m_at;
        // Rejects a lone minus (no digits) and leading zeros such as 01; 0 and -0 pass.
        if (m_at == digits || (*digits == '0' && m_at - digits > 1))
            return {};
        // A fraction or exponent marks a float, which is rejected rather than truncated: 1.5 and
        // 1e3 yield other.
        if (m_at != m_end && (*m_at == '.' || *m_at == 'e' || *m_at == 'E'))
            return {};
        return {Kind::integer, QByteArrayView(begin, m_at - begin)};
    }

private:
    const char *m_at;
    const char *m_end;
};

std::optional<qint64> integer(const Value &value)
{
    qint64 number = 0;
    const auto parsed = std::from_chars(value.text.begin(), value.text.end(), number);
    // from_chars takes the leading minus itself; a value beyond qint64, such as a 20-digit number,
    // fails with result_out_of_range.
    if (parsed.ec != std::errc() || parsed.ptr != value.text.end())
        return std::nullopt;
    return number;
}

QJsonValue text(const Value &value)
{
    // Latin-1 decoding is exact here because plainString admits only printable ASCII.
    return QJsonValue(QString::fromLatin1(value.text));
}

} // namespace

std::optional<SessionRecordDTO> read(QByteArrayView record)
{
    // fieldCount is the arrays' size, not a field.
    enum Field { id, startedAt, endedAt, durationSeconds, exitCode, endReason, serverID, fieldCount };
    static constexpr std::array<QByteArrayView, fieldCount> keys{
        "id", "startedAt", "endedAt", "durationSeconds", "exitCode", "endReason", "serverID"};
    std::array<Value, fieldCount> values;
    std::array<bool, fieldCount> seen{};

    Cursor cursor(record);
    if (!cursor.take('{'))
        return std::nullopt;
    // An empty object passes this syntax check but fails the required fields below.
    if (!cursor.take('}')) {
        do {
            const auto key = cursor.plainString();
            if (!key || !cursor.take(':'))
                return std::nullopt;
            const Value value = cursor.value();
            if (value.kind == Kind::other)
                return std::nullopt;
            const auto known = std::find(keys.begin(), keys.end(), *key);
            if (known != keys.end()) {
                const auto field = std::size_t(known - keys.begin());
                // exchange returns the previous flag, so a second occurrence of a known key
                // rejects the record; unknown keys may repeat.
                if (std::exchange(seen[field], true))
                    return std::nullopt;
                values[field] = value;
            }
        } while (cursor.take(','));
        if (!cursor.take('}'))
            return std::nullopt;
    }
    if (!cursor.atEnd())
        return std::nullopt;

    const auto isString = [&](Field field) { return values[field].kind == Kind::string; };
    // For the optional fields, a missing key and an explicit null both mean absent.
    const auto isAbsent = [&](Field field) { return !seen[field] || values[field].kind == Kind::null; };
    // These four are required strings; null or an integer here rejects the record.
    if (!isString(id) || !isString(startedAt) || !isString(endReason) || !isString(serverID))
        return std::nullopt;
    SessionRecordDTO dto;
    const auto recordId = JsonFieldReader::toUuid(text(values[id]));
    const auto started = JsonFieldReader::toDate(text(values[startedAt]));
    const auto server = JsonFieldReader::toUuid(text(values[serverID]));
    if (!recordId || !started || !server)
        return std::nullopt;
    dto.id = *recordId;
    dto.startedAt = *started;
    dto.serverID = *server;
    dto.endReason = QString::fromLatin1(values[endReason].text);
    if (!isAbsent(endedAt)) {
        // A present endedAt of the wrong kind, such as an integer, rejects the record instead of
        // being skipped.
        const auto ended = isString(endedAt) ? JsonFieldReader::toDate(text(values[endedAt])) : std::nullopt;
        if (!ended)
            return std::nullopt;
        dto.endedAt = *ended;
    }
    if (!isAbsent(durationSeconds)) {
        const auto seconds =
            values[durationSeconds].kind == Kind::integer ? integer(values[durationSeconds]) : std::nullopt;
        if (!seconds)
            return std::nullopt;
        dto.durationSeconds = *seconds;
    }
    if (!isAbsent(exitCode)) {
        const auto code = values[exitCode].kind == Kind::integer ? integer(values[exitCode]) : std::nullopt;
        // exitCode must fit in qint32: 2147483648 rejects the record.
        if (!code || *code < std::numeric_limits<qint32>::min() || *code > std::numeric_limits<qint32>::max())
            return std::nullopt;
        dto.exitCode = qint32(*code);
    }
    return dto;
}

} // namespace FlatSessionReader
