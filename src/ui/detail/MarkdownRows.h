#pragma once

#include "ui/detail/MarkdownBlock.h"
#include "ui/detail/MarkdownRow.h"

#include <QList>
#include <QString>

// A note's blocks as the rows the view draws, and the opening of a note too large to draw whole.
namespace MarkdownRows {

// Paragraphs, headings and quotes longer than this are cut into pieces at a space where there is
// one; code blocks into pieces of at most this many characters or `codeLinesPerRow` lines.
inline constexpr qsizetype charactersPerRow = 2000;
inline constexpr qsizetype codeLinesPerRow = 40;

QList<MarkdownRow> fromBlocks(const QList<MarkdownBlock> &blocks);

struct Opening {
    QList<MarkdownRow> rows;
    bool complete = false; // the rows are the whole note
};

// The first rows of the note, parsed from at most `maxCharacters` of its text (cut at a line
// break, else at a space) and at most `maxRows` of them: bounded work however large the note.
Opening opening(const QString &text, qsizetype maxCharacters, qsizetype maxRows);

} // namespace MarkdownRows
