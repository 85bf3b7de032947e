/*
 * Checks what the server editor holds before saving, using pure functions over strings and
 * snapshots. Each message function returns the text of the first rule that fails, or nullopt when
 * the field passes. Tags are counted in grapheme clusters and normalised to trimmed,
 * de-duplicated, code-point-ordered lists.
 */
#include "ui/editor/EditorRules.h"

#include "models/AuthMode.h"
#include "services/ServerFieldRules.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace EditorRules {

std::optional<qint64> parsePort(const QString &text)
{
    qsizetype i = 0;
    bool negative = false;
    // At most one leading sign is accepted. A sign alone or an empty string fails at the next
    // check.
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == text.size())
        return std::nullopt;
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        // The built-in overflow checks catch any value beyond qint64. For example, twenty nines
        // returns nullopt instead of wrapping.
        if (__builtin_mul_overflow(value, 10, &value) ||
            __builtin_add_overflow(value, qint64(c - u'0'), &value))
            return std::nullopt; // does not fit
    }
    return negative ? -value : value;
}

bool isValidPort(const QString &text)
{
    const auto port = parsePort(text);
    // "-5" parses but fails the range check. "0080" parses to 80 and is valid.
    return port && *port >= 1 && *port <= 65535;
}

std::optional<QString> portMessage(const QString &port)
{
    if (port.trimmed().isEmpty())
        return QStringLiteral("端口不能为空");
    if (!isValidPort(port))
        return QStringLiteral("端口需要在 1–65535 之间");
    return std::nullopt;
}

std::optional<QString> hostMessage(const QString &host)
{
    const QString h = host.trimmed();
    // An empty host gets no message here. ServerForm::isValid still refuses an empty trimmed host
    // on its own.
    if (h.isEmpty())
        return std::nullopt;
    // QChar::isSpace covers the Unicode White_Space characters, ASCII or not.
    if (std::any_of(h.begin(), h.end(), [](QChar c) { return c.isSpace(); }))
        return QStringLiteral("主机地址不能包含空格");
    if (ServerFieldRules::hasControlCharacter(h))
        return QStringLiteral("主机地址不能包含控制字符");
    if (h.contains(u'@'))
        return QStringLiteral("主机地址不能包含 @");
    if (h.contains(QStringLiteral("://")) || h.startsWith(QStringLiteral("ssh:"), Qt::CaseInsensitive))
        return QStringLiteral("只填写主机名或 IP，不要带协议前缀");
    return std::nullopt;
}

std::optional<QString> controlCharacterMessage(const FormSnapshot &form)
{
    if (ServerFieldRules::hasControlCharacter(form.username.trimmed()))
        return QStringLiteral("登录用户不能包含控制字符");
    if (ServerFieldRules::hasControlCharacter(form.domain.trimmed()))
        return QStringLiteral("域名不能包含控制字符");
    // In password mode the key path is never checked.
    if (form.authModeRaw != rawValue(AuthMode::password) &&
        ServerFieldRules::hasControlCharacter(form.privateKeyPath.trimmed()))
        return QStringLiteral("私钥路径不能包含控制字符");
    return std::nullopt;
}

qsizetype characterCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    // Counts the boundaries after position 0, one per grapheme cluster. For example, "e" plus a
    // combining accent counts 1, and an empty string counts 0.
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

std::optional<QString> addableTag(const QString &input, const QStringList &tags)
{
    const QString tag = input.trimmed();
    // Rejected when the list already holds 8 tags, when the tag is longer than 12 graphemes, or
    // when an exact case-sensitive duplicate exists.
    if (tag.isEmpty() || characterCount(tag) > maxTagCharacters || tags.size() >= maxTags ||
        tags.contains(tag, Qt::CaseSensitive))
        return std::nullopt;
    return tag;
}

QStringList normalizedTags(const QStringList &tags)
{
    QStringList result;
    for (const QString &tag : tags) {
        const QString trimmed = tag.trimmed();
        if (!trimmed.isEmpty())
            result.append(trimmed);
    }
    // QString compares by UTF-16 code units; sort by code points so characters beyond the BMP
    // order as they do everywhere else.
    std::sort(result.begin(), result.end(), [](const QString &a, const QString &b) {
        const QList<uint> left = a.toUcs4();
        const QList<uint> right = b.toUcs4();
        return std::lexicographical_compare(left.cbegin(), left.cend(), right.cbegin(), right.cend());
    });
    // After sorting, equal strings sit next to each other, so unique removes every duplicate.
    result.erase(std::unique(result.begin(), result.end()), result.end());
    return result;
}

} // namespace EditorRules
