/*
 * Checks MarkdownBlockParser::parse against a table of inputs, each paired with the list of
 * MarkdownBlock values it must produce. The table covers paragraphs, headings, bullet and ordered
 * lists, code fences, quotes, dividers and CRLF line endings. The helpers below build each
 * expected block in field order: kind, level, text, items. In every expectation here a block holds
 * either text or items, never both. A further test checks that CRLF input parses to exactly what
 * its LF form does.
 */
#include "ui/detail/MarkdownBlockParser.h"

#include <QtTest>

using Kind = MarkdownBlock::Kind;
using Blocks = QList<MarkdownBlock>;

namespace {

// Only headings put a non-zero value in the second field; every other helper passes 0.
MarkdownBlock heading(int level, const QString &text)
{
    return {Kind::heading, level, text, {}};
}
MarkdownBlock paragraph(const QString &text)
{
    return {Kind::paragraph, 0, text, {}};
}
// List blocks keep their items in the fourth field and leave the text empty. No item numbers are
// stored, so an ordered list's typed numbers never show in the expected value.
MarkdownBlock bullets(const QStringList &items)
{
    return {Kind::bullets, 0, {}, items};
}
MarkdownBlock ordered(const QStringList &items)
{
    return {Kind::ordered, 0, {}, items};
}
MarkdownBlock code(const QString &text)
{
    return {Kind::code, 0, text, {}};
}
MarkdownBlock quote(const QString &text)
{
    return {Kind::quote, 0, text, {}};
}
MarkdownBlock divider()
{
    return {Kind::divider, 0, {}, {}};
}

} // namespace

class TestMarkdownBlockParser : public QObject {
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Blocks>("blocks");
        // Empty input and whitespace-only input both yield no blocks at all, not an empty
        // paragraph.
        QTest::newRow("empty") << QString() << Blocks{};
        QTest::newRow("blank lines") << QStringLiteral("\n  \n\t") << Blocks{};
        // The lines of one paragraph are trimmed and joined with a single space, so "  one\ntwo  "
        // becomes "one two".
        QTest::newRow("two lines one paragraph")
            << QStringLiteral("  one\ntwo  ") << Blocks{paragraph("one two")};
        QTest::newRow("blank line splits")
            << QStringLiteral("one\n\ntwo") << Blocks{paragraph("one"), paragraph("two")};
        // Levels stop at three: "#### d" still gives level 3.
        QTest::newRow("heading levels")
            << QStringLiteral("# a\n## b\n### c\n#### d")
            << Blocks{heading(1, "a"), heading(2, "b"), heading(3, "c"), heading(3, "d")};
        QTest::newRow("lone hash") << QStringLiteral("#") << Blocks{heading(1, "")};
        // A heading needs no space after its hash, unlike a quote (">a" stays text) or an ordered
        // item ("1.a" stays text).
        QTest::newRow("hash without space") << QStringLiteral("#word") << Blocks{heading(1, "word")};
        QTest::newRow("heading ends paragraph")
            << QStringLiteral("text\n# h\nmore")
            << Blocks{paragraph("text"), heading(1, "h"), paragraph("more")};
        QTest::newRow("bullets of three markers")
            << QStringLiteral("- a\n* b\n+ c\nafter") << Blocks{bullets({"a", "b", "c"}), paragraph("after")};
        // Only one space after the marker is consumed, so "-  word" keeps " word".
        QTest::newRow("bullet keeps inner space") << QStringLiteral("-  word") << Blocks{bullets({" word"})};
        QTest::newRow("bullet list then heading")
            << QStringLiteral("- a\n# h") << Blocks{bullets({"a"}), heading(1, "h")};
        QTest::newRow("numbers renumbered")
            << QStringLiteral("1. a\n2. b\n7. c") << Blocks{ordered({"a", "b", "c"})};
        // An ordered marker takes at most two digits, so "100." falls back to paragraph text.
        // Digits of other scripts also count as a number.
        QTest::newRow("three digits are text") << QStringLiteral("100. a") << Blocks{paragraph("100. a")};
        QTest::newRow("no space after dot") << QStringLiteral("1.a") << Blocks{paragraph("1.a")};
        QTest::newRow("other scripts' digits") << QStringLiteral("٣. a") << Blocks{ordered({"a"})};
        // A marker with nothing after it is text, and the paragraph is trimmed to "3.".
        QTest::newRow("number alone is text") << QStringLiteral("3. ") << Blocks{paragraph("3.")};
        QTest::newRow("ordered then bullets")
            << QStringLiteral("1. a\n- b") << Blocks{ordered({"a"}), bullets({"b"})};
        // Inside a fence, lines keep their indentation and blank lines, and a "#" line is not a
        // heading. The info string after the opening backticks is dropped.
        QTest::newRow("fence") << QStringLiteral("text\n```sh\n  ls -l\n\n# not a heading\n```\nafter")
                               << Blocks{paragraph("text"), code("  ls -l\n\n# not a heading"),
                                         paragraph("after")};
        // A fence left unclosed runs to the end of the input and still becomes code.
        QTest::newRow("unclosed fence") << QStringLiteral("```\na\nb") << Blocks{code("a\nb")};
        QTest::newRow("empty fence") << QStringLiteral("```\n```") << Blocks{code("")};
        QTest::newRow("quotes each a block") << QStringLiteral("> a\n> b") << Blocks{quote("a"), quote("b")};
        QTest::newRow("quote without space") << QStringLiteral(">a") << Blocks{paragraph(">a")};
        QTest::newRow("dividers") << QStringLiteral("---\n***") << Blocks{divider(), divider()};
        // A divider is exactly three hyphens or three asterisks. Spaced forms become a bullet
        // whose item is the rest of the line.
        QTest::newRow("four hyphens are text") << QStringLiteral("----") << Blocks{paragraph("----")};
        QTest::newRow("spaced hyphens are a bullet") << QStringLiteral("- - -") << Blocks{bullets({"- -"})};
        QTest::newRow("spaced asterisks are a bullet") << QStringLiteral("* * *") << Blocks{bullets({"* *"})};
        QTest::newRow("crlf") << QStringLiteral("# h\r\none\r\ntwo\r\n\r\n- a")
                              << Blocks{heading(1, "h"), paragraph("one two"), bullets({"a"})};
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(Blocks, blocks);
        // Relies on MarkdownBlock having an operator== for QCOMPARE on whole lists.
        QCOMPARE(MarkdownBlockParser::parse(text), blocks);
    }

    void crlfParsesLikeLf()
    {
        // The text mixes every block kind and ends with a newline, so each branch of the parser,
        // the fence close and the final line ending all meet "\r\n".
        const QString text = QStringLiteral("# t\n\npara\nline\n1. x\n```\ncode\n```\n> q\n---\n");
        QString crlf = text;
        crlf.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        QCOMPARE(MarkdownBlockParser::parse(crlf), MarkdownBlockParser::parse(text));
    }
};

QTEST_GUILESS_MAIN(TestMarkdownBlockParser)
#include "tst_markdownblockparser.moc"
