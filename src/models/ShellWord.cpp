/*
 * Quotes a word for a POSIX shell: a non-empty plain word passes through, and any other word is
 * wrapped in single quotes.
 */
#include "models/ShellWord.h"

#include <algorithm>

namespace ShellWord {

bool isPlain(const QString &word)
{
    static const QString plain = QStringLiteral("@%+=:,./_-");
    return std::all_of(word.cbegin(), word.cend(), [](QChar c) {
        return (c.unicode() < 0x80 && c.isLetterOrNumber()) || plain.contains(c);
    });
}

QString quoted(const QString &word)
{
    if (!word.isEmpty() && isPlain(word))
        return word;
    QString text = word;
    // Inside single quotes only the quote itself is special, so "it's" becomes 'it'\''s'.
    text.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

} // namespace ShellWord
