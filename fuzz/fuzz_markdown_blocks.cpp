// Any note splits into well-formed blocks (headings of level 1 to 3, lists with items, one-line
// paragraphs and quotes), and the inline styling of every block's text never crashes.

#include "MarkdownBlockParser.h"
#include "MarkdownInline.h"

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
    return 0;
}
