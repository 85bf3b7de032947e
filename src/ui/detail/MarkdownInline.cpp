/*
 * Turns one line of inline Markdown into a Qt rich-text span by feeding it to md4c, with callbacks
 * that write HTML into an Output. The block callbacks do nothing, so only the span and text
 * callbacks produce markup. Links and image sources use stacks in Output to pair each leave with
 * its enter. isOpenable and urlToOpen decide which links are written as anchors and which are
 * handed to the desktop.
 */
#include "ui/detail/MarkdownInline.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include <md4c.h>

namespace {

struct Output {
    QString linkStyle; // a style attribute for link tags, or empty
    QString html;
    // leaveSpan pops what enterSpan pushed, so a refused link gets no closing tag either.
    QList<bool> openLinks; // per entered link: whether a tag was written for it
    QList<QString> imageSources;
};

QString attribute(const MD_ATTRIBUTE &value)
{
    return QString::fromUtf8(value.text, qsizetype(value.size));
}

int enterBlock(MD_BLOCKTYPE, void *, void *)
{
    // A non-zero return would make md4c abort; block boundaries are ignored because the text is
    // treated as one paragraph.
    return 0;
}

int leaveBlock(MD_BLOCKTYPE, void *, void *)
{
    return 0;
}

int enterSpan(MD_SPANTYPE type, void *detail, void *userdata)
{
    auto *out = static_cast<Output *>(userdata);
    switch (type) {
    case MD_SPAN_EM:
        out->html += QStringLiteral("<i>");
        break;
    case MD_SPAN_STRONG:
        out->html += QStringLiteral("<b>");
        break;
    case MD_SPAN_CODE:
        out->html += QStringLiteral("<code>");
        break;
    case MD_SPAN_A: {
        const QString href = attribute(static_cast<MD_SPAN_A_DETAIL *>(detail)->href);
        const bool openable = MarkdownInline::isOpenable(href);
        if (openable)
            out->html += QStringLiteral("<a href=\"%1\"%2>").arg(href.toHtmlEscaped(), out->linkStyle);
        out->openLinks.append(openable);
        break;
    }
    case MD_SPAN_IMG:
        // Images are never loaded: the markup stays as text.
        out->html += QStringLiteral("![");
        // The alt text arrives through the text callback between enter and leave, so the output
        // reads "![alt](src)" once leaveSpan appends the source.
        out->imageSources.append(attribute(static_cast<MD_SPAN_IMG_DETAIL *>(detail)->src));
        break;
    default:
        break;
    }
    return 0;
}

int leaveSpan(MD_SPANTYPE type, void *, void *userdata)
{
    auto *out = static_cast<Output *>(userdata);
    switch (type) {
    case MD_SPAN_EM:
        out->html += QStringLiteral("</i>");
        break;
    case MD_SPAN_STRONG:
        out->html += QStringLiteral("</b>");
        break;
    case MD_SPAN_CODE:
        out->html += QStringLiteral("</code>");
        break;
    case MD_SPAN_A:
        if (!out->openLinks.isEmpty() && out->openLinks.takeLast())
            out->html += QStringLiteral("</a>");
        break;
    case MD_SPAN_IMG:
        if (!out->imageSources.isEmpty())
            out->html += QStringLiteral("](") + out->imageSources.takeLast().toHtmlEscaped() + u')';
        break;
    default:
        break;
    }
    return 0;
}

int text(MD_TEXTTYPE type, const MD_CHAR *characters, MD_SIZE size, void *userdata)
{
    auto *out = static_cast<Output *>(userdata);
    switch (type) {
    case MD_TEXT_NULLCHAR:
        out->html += QChar(0xFFFD);
        break;
    case MD_TEXT_BR:
    // Line breaks become spaces, so the output stays on one line.
    case MD_TEXT_SOFTBR:
        out->html += u' ';
        break;
    default:
        // Entities and all other text are escaped, so they show as the characters typed.
        out->html += QString::fromUtf8(characters, qsizetype(size)).toHtmlEscaped();
        break;
    }
    return 0;
}

// A backslash before the character that would open a block (heading, list, quote, fence, rule,
// link definition), so that the text stays one paragraph of inline content.
QString withoutBlockSyntax(const QString &text)
{
    static const QRegularExpression blockStart(QStringLiteral(
        "^(#{1,6}(\\s|$)|[-+*](\\s|$)|([-*_])(\\s*\\4){2,}\\s*$|>|`{3,}|~{3,}|\\[[^\\]]*\\]:)"));
    static const QRegularExpression numbered(QStringLiteral("^[0-9]{1,9}(?=[.)])"));
    // "# x" gains a leading backslash, which md4c then renders as the literal "# x" instead of a
    // heading.
    if (blockStart.match(text).hasMatch())
        return u'\\' + text;
    const QRegularExpressionMatch number = numbered.match(text);
    // A number followed by "." or ")" gets the backslash after its digits, as in 12\. item, so it
    // cannot start an ordered list.
    if (number.hasMatch())
        return text.left(number.capturedLength()) + u'\\' + text.mid(number.capturedLength());
    return text;
}

} // namespace

namespace MarkdownInline {

bool isOpenable(const QString &url)
{
    // A URL without a scheme, such as a relative path, yields an empty scheme and is refused.
    const QString scheme = QUrl(url).scheme().toLower();
    return scheme == QStringLiteral("http") || scheme == QStringLiteral("https") ||
           scheme == QStringLiteral("mailto");
}

std::optional<QUrl> urlToOpen(const QString &url)
{
    if (!isOpenable(url))
        return std::nullopt;
    QUrl opened(url);
    if (opened.scheme().toLower() != QStringLiteral("mailto") || !opened.hasQuery())
        return opened;
    // Field names are compared decoded and in any case, as mail programs read them; values are
    // written back encoded, so no "&" or ";" inside them can start another field.
    QStringList kept;
    const auto fields = QUrlQuery(opened).queryItems(QUrl::FullyDecoded);
    for (const auto &[name, value] : fields) {
        const QString field = name.toLower();
        if (field == QStringLiteral("subject") || field == QStringLiteral("body"))
            kept.append(field + u'=' + QString::fromLatin1(QUrl::toPercentEncoding(value)));
    }
    // mailto:a@b?Subject=Hi&attach=x keeps only subject=Hi, with the field name lower-cased. When
    // no field is kept, the query is removed.
    opened.setQuery(kept.isEmpty() ? QString() : kept.join(u'&'), QUrl::StrictMode);
    return opened;
}

QString toRichText(const QString &text, const QString &linkColor)
{
    qsizetype indent = 0;
    // Leading spaces and tabs are taken off before parsing and written back unchanged outside
    // md4c, where the pre-wrap style keeps them visible.
    while (indent < text.size() && (text[indent] == u' ' || text[indent] == u'\t'))
        ++indent;
    const QByteArray source = withoutBlockSyntax(text.mid(indent)).toUtf8();

    MD_PARSER parser{};
    parser.abi_version = 0;
    // NOHTML makes raw HTML plain text, and indented code blocks are turned off as well.
    parser.flags = MD_FLAG_NOHTML | MD_FLAG_NOINDENTEDCODEBLOCKS;
    parser.enter_block = enterBlock;
    parser.leave_block = leaveBlock;
    parser.enter_span = enterSpan;
    parser.leave_span = leaveSpan;
    parser.text = ::text;

    Output out;
    if (!linkColor.isEmpty())
        out.linkStyle = QStringLiteral(" style=\"color:%1\"").arg(linkColor.toHtmlEscaped());
    QString body;
    // If md_parse fails, the text is shown escaped and without styling.
    if (md_parse(source.constData(), MD_SIZE(source.size()), &parser, &out) == 0)
        body = out.html;
    else
        body = text.mid(indent).toHtmlEscaped();
    return QStringLiteral("<span style=\"white-space:pre-wrap\">") + text.left(indent) + body +
           QStringLiteral("</span>");
}

} // namespace MarkdownInline
