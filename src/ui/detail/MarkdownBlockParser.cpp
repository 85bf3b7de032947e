/*
 * Splits note text into blocks in a single forward pass over its lines. Each line's block is
 * chosen by the first test it passes, in a fixed order: fence, blank, heading, bullet, numbered
 * item, quote, divider, and otherwise paragraph. Plain lines accumulate in a pending paragraph.
 * Every other kind of block, and the end of input, flushes that paragraph first, so the blocks
 * follow the text's order. The list and fence branches consume several lines themselves and skip
 * the common index step.
 */
#include "ui/detail/MarkdownBlockParser.h"

namespace {

bool isBlank(QChar character)
{
    return character == u' ' || character == u'\t';
}

// Spaces and tabs only: other white space belongs to the text.
QString trimmed(QStringView line)
{
    qsizetype first = 0;
    qsizetype last = line.size();
    while (first < last && isBlank(line[first]))
        ++first;
    while (last > first && isBlank(line[last - 1]))
        --last;
    return line.mid(first, last - first).toString();
}

bool isFence(const QString &trimmedLine)
{
    return trimmedLine.startsWith(QStringLiteral("```"));
}

bool isBullet(const QString &trimmedLine)
{
    return trimmedLine.startsWith(QStringLiteral("- ")) || trimmedLine.startsWith(QStringLiteral("* ")) ||
           trimmedLine.startsWith(QStringLiteral("+ "));
}

} // namespace

namespace MarkdownBlockParser {

std::optional<QString> orderedItem(const QString &line)
{
    const qsizetype dot = line.indexOf(u'.');
    if (dot < 0)
        return std::nullopt;
    // The text is converted to UCS-4 so that a character outside the basic plane counts once.
    // QChar::isNumber accepts any Unicode numeric character, not only ASCII digits. For example,
    // "12. milk" gives "milk", while "123. x" and "1.x" give nothing.
    const QList<uint> number = QStringView(line).left(dot).toUcs4();
    if (number.isEmpty() || number.size() > 2)
        return std::nullopt;
    for (const uint character : number) {
        if (!QChar::isNumber(char32_t(character)))
            return std::nullopt;
    }
    const QStringView after = QStringView(line).mid(dot + 1);
    if (!after.startsWith(u' '))
        return std::nullopt;
    return trimmed(after.mid(1));
}

QList<MarkdownBlock> parse(const QString &text)
{
    QString source = text;
    // Only CRLF is folded; a lone CR stays inside its line.
    source.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringList lines = source.split(u'\n');

    QList<MarkdownBlock> blocks;
    QStringList paragraph;
    const auto flush = [&] {
        if (paragraph.isEmpty())
            return;
        blocks.append({MarkdownBlock::Kind::paragraph, 0, paragraph.join(u' '), {}});
        paragraph.clear();
    };

    qsizetype index = 0;
    while (index < lines.size()) {
        const QString line = trimmed(lines[index]);
        if (isFence(line)) {
            flush();
            QStringList code;
            ++index;
            while (index < lines.size() && !isFence(trimmed(lines[index])))
                code.append(lines[index++]);
            blocks.append({MarkdownBlock::Kind::code, 0, code.join(u'\n'), {}});
            ++index; // the closing fence, when there is one
            continue;
        }
        if (line.isEmpty()) {
            flush();
        } else if (line.startsWith(u'#')) {
            flush();
            qsizetype hashes = 0;
            while (hashes < line.size() && line[hashes] == u'#')
                ++hashes;
            // More than three hashes collapse to level 3, and no space is needed after them:
            // "####x" becomes a level-3 heading "x".
            const int level = hashes <= 2 ? int(hashes) : 3;
            blocks.append({MarkdownBlock::Kind::heading, level, trimmed(QStringView(line).mid(hashes)), {}});
        } else if (isBullet(line)) {
            flush();
            QStringList items;
            while (index < lines.size()) {
                const QString item = trimmed(lines[index]);
                if (!isBullet(item))
                    break;
                // Drops only the two-character marker, so any extra spaces after it stay in the
                // item.
                items.append(item.mid(2));
                ++index;
            }
            blocks.append({MarkdownBlock::Kind::bullets, 0, {}, items});
            continue; // the line that ended the list is examined again
        } else if (orderedItem(line)) {
            flush();
            QStringList items;
            while (index < lines.size()) {
                const std::optional<QString> item = orderedItem(trimmed(lines[index]));
                if (!item)
                    break;
                items.append(*item);
                ++index;
            }
            blocks.append({MarkdownBlock::Kind::ordered, 0, {}, items});
            continue;
        } else if (line.startsWith(QStringLiteral("> "))) {
            flush();
            blocks.append({MarkdownBlock::Kind::quote, 0, line.mid(2), {}});
        } else if (line == QStringLiteral("---") || line == QStringLiteral("***")) {
            flush();
            blocks.append({MarkdownBlock::Kind::divider, 0, {}, {}});
        } else {
            paragraph.append(line);
        }
        ++index;
    }
    flush();
    return blocks;
}

} // namespace MarkdownBlockParser
