#pragma once

#include <QString>
#include <QStringList>

// One rendered unit of a note: a heading (level 1 to 3), a paragraph, a bullet or numbered list,
// fenced code, a quote line or a divider.
struct MarkdownBlock {
    enum class Kind { heading, paragraph, bullets, ordered, code, quote, divider };

    Kind kind = Kind::paragraph;
    int level = 0;     // headings only
    QString text;      // heading, paragraph, code, quote
    QStringList items; // bullets, ordered

    bool operator==(const MarkdownBlock &other) const = default;
};
