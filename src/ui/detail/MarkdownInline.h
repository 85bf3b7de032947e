#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// Inline styling of one block's text (emphasis, strong, inline code, links) through md4c, as the
// rich text of a Qt Quick text item. Notes may come from imported files, so raw HTML, images and
// anything else md4c leaves as markup appear as the characters typed; only http, https and mailto
// links become links. Block syntax inside the text ("#", list markers, fences) is not interpreted
// again, and white space is kept.
namespace MarkdownInline {

// Links are drawn in `linkColor` (a CSS colour such as "#0f9f92") when it is given; rich text
// would otherwise use a fixed blue.
QString toRichText(const QString &text, const QString &linkColor = {});
// Whether a link may be handed to the desktop's browser or mail program.
bool isOpenable(const QString &url);
// What is handed to the desktop for a link, nothing when it may not be opened. A mailto link keeps
// only its subject and body: mail programs take other fields as orders (attach a file, add a
// hidden recipient), and a note's link must not be able to give them.
std::optional<QUrl> urlToOpen(const QString &url);

} // namespace MarkdownInline
