/*
 * Exposes a note to QML as a list of maps, rebuilt in full whenever the text or the link colour
 * changes. Each rebuild parses the text into blocks. It then passes every item, and every block
 * text except code, through inline styling with the current colour. Finally it emits textChanged,
 * the notify signal shared by all three properties.
 */
#include "MarkdownDocument.h"

#include "MarkdownBlockParser.h"
#include "MarkdownInline.h"

#include <QDesktopServices>
#include <QUrl>
#include <QVariantMap>

namespace {

QString kindName(MarkdownBlock::Kind kind)
{
    switch (kind) {
    case MarkdownBlock::Kind::heading:
        return QStringLiteral("heading");
    case MarkdownBlock::Kind::paragraph:
        return QStringLiteral("paragraph");
    case MarkdownBlock::Kind::bullets:
        return QStringLiteral("bullets");
    case MarkdownBlock::Kind::ordered:
        return QStringLiteral("ordered");
    case MarkdownBlock::Kind::code:
        return QStringLiteral("code");
    case MarkdownBlock::Kind::quote:
        return QStringLiteral("quote");
    case MarkdownBlock::Kind::divider:
        return QStringLiteral("divider");
    }
    // Reached only for a value outside the enum, and gives an empty kind.
    return {};
}

} // namespace

void MarkdownDocument::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    rebuild();
}

void MarkdownDocument::setLinkColor(const QColor &color)
{
    if (m_linkColor == color)
        return;
    m_linkColor = color;
    rebuild();
}

void MarkdownDocument::rebuild()
{
    m_blocks.clear();
    // An invalid colour gives an empty string, which leaves links without a style attribute; a
    // valid one becomes "#rrggbb".
    const QString linkColor = m_linkColor.isValid() ? m_linkColor.name() : QString();
    for (const MarkdownBlock &block : MarkdownBlockParser::parse(m_text)) {
        QStringList items;
        for (const QString &item : block.items)
            items.append(MarkdownInline::toRichText(item, linkColor));
        const bool styled = block.kind != MarkdownBlock::Kind::code;
        m_blocks.append(QVariantMap{{QStringLiteral("kind"), kindName(block.kind)},
                                    {QStringLiteral("level"), block.level},
                                    {QStringLiteral("text"), styled ? MarkdownInline::toRichText(block.text, linkColor) : block.text},
                                    {QStringLiteral("items"), items}});
    }
    emit textChanged();
}

bool MarkdownDocument::openLink(const QString &url) const
{
    const auto opened = MarkdownInline::urlToOpen(url);
    // Returns false both when the scheme is refused and when the desktop fails to open the link.
    return opened && QDesktopServices::openUrl(*opened);
}
