#pragma once

#include <QString>

// One line of the drawn note: a heading, a piece of a paragraph, one list item, a piece of fenced
// code, a quote or a divider. A list is one row per item and a long paragraph or code block is
// cut into pieces, so that a list view makes only the rows on screen, however large the note.
struct MarkdownRow {
    enum class Kind { heading, paragraph, bullet, ordered, code, quote, divider };

    Kind kind = Kind::paragraph;
    int level = 0;          // headings only
    int number = 0;         // numbered items: the position in their list, from 1
    bool continues = false; // a later item of the same list, or a later piece of the same block
    bool piece = false;     // a later piece of the same text: no list marker, no space above
    QString text;           // the block's Markdown (code: raw text)

    bool operator==(const MarkdownRow &other) const = default;
};
