#pragma once

#include "ui/detail/MarkdownBlock.h"

#include <QList>
#include <QString>

#include <optional>

// The block structure of a note, line by line: fences, blank lines, "#" headings, "- "/"* "/"+ "
// bullets, "1. " items, "> " quotes and "---"/"***" dividers; every other line joins the pending
// paragraph. Only the text inside a block is Markdown for inline styling.
namespace MarkdownBlockParser {

QList<MarkdownBlock> parse(const QString &text);
// The item text when the trimmed line is a numbered item: one or two numeric characters, a dot
// and a space.
std::optional<QString> orderedItem(const QString &line);

} // namespace MarkdownBlockParser
