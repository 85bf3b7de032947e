#include "ui/detail/MarkdownRows.h"

#include "ui/detail/MarkdownBlockParser.h"

namespace {

// Where a piece that starts at `start` ends: after the last space or line break in the second
// half of its room, else at the room's end, never between the halves of a surrogate pair.
qsizetype pieceEnd(QStringView text, qsizetype start, qsizetype room)
{
    if (text.size() - start <= room)
        return text.size();
    for (qsizetype cut = start + room; cut > start + room / 2; --cut) {
        const QChar before = text[cut - 1];
        if (before == u' ' || before == u'\n')
            return cut;
    }
    qsizetype cut = start + room;
    if (text[cut - 1].isHighSurrogate())
        --cut;
    return cut;
}

void appendPieces(QList<MarkdownRow> &rows, MarkdownRow row)
{
    const QString text = row.text;
    qsizetype start = 0;
    do {
        const qsizetype end = pieceEnd(text, start, MarkdownRows::charactersPerRow);
        row.text = text.mid(start, end - start);
        rows.append(row);
        row.continues = true;
        row.piece = true;
        start = end;
    } while (start < text.size());
}

// Code keeps its lines: a piece ends after at most so many lines or characters.
void appendCodePieces(QList<MarkdownRow> &rows, const QString &code)
{
    MarkdownRow row{MarkdownRow::Kind::code, 0, 0, false, false, {}};
    qsizetype start = 0;
    do {
        qsizetype end = start;
        for (qsizetype lines = 0; lines < MarkdownRows::codeLinesPerRow && end < code.size(); ++lines) {
            const qsizetype lineBreak = code.indexOf(u'\n', end);
            end = lineBreak < 0 ? code.size() : lineBreak + 1;
        }
        end = std::min(end, pieceEnd(code, start, MarkdownRows::charactersPerRow));
        // The line break between two pieces is the border between their rows.
        row.text = code.mid(start, end - start);
        if (row.text.endsWith(u'\n') && end < code.size())
            row.text.chop(1);
        rows.append(row);
        row.continues = true;
        row.piece = true;
        start = end;
    } while (start < code.size());
}

// The text cut to at most `maxCharacters`, at its last line break, else its last space, in the
// second half.
QString openingText(const QString &text, qsizetype maxCharacters)
{
    for (const QChar mark : {QChar(u'\n'), QChar(u' ')}) {
        const qsizetype cut = text.lastIndexOf(mark, maxCharacters - 1);
        if (cut >= maxCharacters / 2)
            return text.left(cut);
    }
    qsizetype cut = maxCharacters;
    if (text[cut - 1].isHighSurrogate())
        --cut;
    return text.left(cut);
}

} // namespace

namespace MarkdownRows {

QList<MarkdownRow> fromBlocks(const QList<MarkdownBlock> &blocks)
{
    QList<MarkdownRow> rows;
    for (const MarkdownBlock &block : blocks) {
        switch (block.kind) {
        case MarkdownBlock::Kind::heading:
            appendPieces(rows, {MarkdownRow::Kind::heading, block.level, 0, false, false, block.text});
            break;
        case MarkdownBlock::Kind::paragraph:
            appendPieces(rows, {MarkdownRow::Kind::paragraph, 0, 0, false, false, block.text});
            break;
        case MarkdownBlock::Kind::quote:
            appendPieces(rows, {MarkdownRow::Kind::quote, 0, 0, false, false, block.text});
            break;
        case MarkdownBlock::Kind::bullets:
        case MarkdownBlock::Kind::ordered: {
            const bool ordered = block.kind == MarkdownBlock::Kind::ordered;
            for (qsizetype item = 0; item < block.items.size(); ++item) {
                appendPieces(rows, {ordered ? MarkdownRow::Kind::ordered : MarkdownRow::Kind::bullet, 0,
                                    ordered ? int(item + 1) : 0, item > 0, false, block.items[item]});
            }
            break;
        }
        case MarkdownBlock::Kind::code:
            appendCodePieces(rows, block.text);
            break;
        case MarkdownBlock::Kind::divider:
            rows.append({MarkdownRow::Kind::divider, 0, 0, false, false, {}});
            break;
        }
    }
    return rows;
}

Opening opening(const QString &text, qsizetype maxCharacters, qsizetype maxRows)
{
    const bool whole = text.size() <= maxCharacters;
    Opening result;
    result.rows = fromBlocks(MarkdownBlockParser::parse(whole ? text : openingText(text, maxCharacters)));
    result.complete = whole && result.rows.size() <= maxRows;
    if (result.rows.size() > maxRows)
        result.rows.resize(maxRows);
    return result;
}

} // namespace MarkdownRows
