// Any note splits into well-formed blocks (headings of level 1 to 3, lists with items, one-line
// paragraphs and quotes), and the inline styling of every block's text never crashes; its rows fit
// their room without splitting a character, and its opening is bounded.

#include "ui/detail/MarkdownBlockParser.h"
#include "ui/detail/MarkdownInline.h"
#include "ui/detail/MarkdownRows.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const MarkdownBlock &block : MarkdownBlockParser::parse(text)) {
        switch (block.kind) {
        case MarkdownBlock::Kind::heading:
            if (block.level < 1 || block.level > 3)
                std::abort();
            break;
        case MarkdownBlock::Kind::paragraph:
            if (block.text.isEmpty() || block.text.contains(u'\n'))
                std::abort();
            break;
        case MarkdownBlock::Kind::bullets:
        case MarkdownBlock::Kind::ordered:
            if (block.items.isEmpty())
                std::abort();
            for (const QString &item : block.items) {
                if (item.contains(u'\n'))
                    std::abort();
                (void)MarkdownInline::toRichText(item);
            }
            break;
        case MarkdownBlock::Kind::quote:
            if (block.text.contains(u'\n'))
                std::abort();
            break;
        case MarkdownBlock::Kind::code:
        case MarkdownBlock::Kind::divider:
            break;
        }
        if (block.kind != MarkdownBlock::Kind::code)
            (void)MarkdownInline::toRichText(block.text);
    }
    for (const MarkdownRow &row : MarkdownRows::fromBlocks(MarkdownBlockParser::parse(text))) {
        if (row.text.size() > MarkdownRows::charactersPerRow ||
            (!row.text.isEmpty() && row.text.back().isHighSurrogate()))
            std::abort();
    }
    const MarkdownRows::Opening opening = MarkdownRows::opening(text, 300, 10);
    if (opening.rows.size() > 10 || (opening.complete && qsizetype(size) > 4 * 300))
        std::abort();
    return 0;
}
