#pragma once

#include "ui/editor/FormSnapshot.h"

#include <QString>
#include <QStringList>

#include <optional>

// The rules the server editor applies to what is typed, before anything is saved.
namespace EditorRules {

inline constexpr qsizetype maxTags = 8;
inline constexpr qsizetype maxTagCharacters = 12;

// The whole text as a decimal number: an optional sign, then ASCII digits only.
std::optional<qint64> parsePort(const QString &text);
bool isValidPort(const QString &text);
// "端口不能为空", "端口需要在 1–65535 之间", or nothing.
std::optional<QString> portMessage(const QString &port);
// On the trimmed host: inner white space, a control character, "@", a protocol prefix; nothing
// for an empty host.
std::optional<QString> hostMessage(const QString &host);
// A control character in the trimmed login user, domain or key path (the key path only in key
// mode, where it is kept): these reach ssh or the terminal as they are, and an invisible
// bidirectional mark would make them read differently from what ssh gets.
std::optional<QString> controlCharacterMessage(const FormSnapshot &form);
// User-perceived characters: one per grapheme cluster, so each Chinese character counts once.
qsizetype characterCount(const QString &text);
// The trimmed input when it can join the tags, else nothing.
std::optional<QString> addableTag(const QString &input, const QStringList &tags);
// Trimmed, without empty entries and duplicates, in code point order.
QStringList normalizedTags(const QStringList &tags);

} // namespace EditorRules
