/*
 * Checks how parsed blocks become display rows through MarkdownRows::fromBlocks, and how long
 * texts and code blocks are cut into piece rows. It also checks how MarkdownRows::opening bounds
 * the start of a large note and how MarkdownRowModel exposes either all rows or only that opening.
 * Rows are compared as aggregates of kind, two numbers, two flags and text. The helpers build
 * notes of a chosen size and rejoin a row with the piece rows that follow it.
 */
#include "ui/detail/MarkdownBlockParser.h"
#include "ui/detail/MarkdownRowModel.h"
#include "ui/detail/MarkdownRows.h"

#include <QAbstractItemModelTester>
#include <QtTest>

using Kind = MarkdownRow::Kind;

namespace {

// Rows are made from MarkdownBlockParser's output, so these tests depend on the parser too.
QList<MarkdownRow> rowsOf(const QString &text)
{
    return MarkdownRows::fromBlocks(MarkdownBlockParser::parse(text));
}

// One bullet per line, numbered from 1, so the Nth row of the note can be found by its text.
QString bulletNote(int bullets)
{
    QString text;
    for (int item = 1; item <= bullets; ++item)
        text += QStringLiteral("- 第 %1 项\n").arg(item);
    return text;
}

// One paragraph of words, some of them styled.
QString paragraphNote(qsizetype characters)
{
    QString text;
    for (int word = 0; text.size() < characters; ++word)
        text += word % 10 == 0 ? QStringLiteral("**强调%1** ").arg(word) : QStringLiteral("词%1 ").arg(word);
    return text;
}

QString joined(const QList<MarkdownRow> &rows, qsizetype from, QChar separator = {})
{
    QString text;
    // Takes the row at from plus the piece rows directly after it, stopping at the next row that
    // is not a piece. The separator goes between pieces, as when code pieces are rejoined with
    // "\n".
    for (qsizetype row = from; row < rows.size() && (row == from || rows[row].piece); ++row) {
        if (row > from && !separator.isNull())
            text += separator;
        text += rows[row].text;
    }
    return text;
}

} // namespace

class TestMarkdownRows : public QObject {
    Q_OBJECT

private slots:
    void listsBecomeOneRowPerItem()
    {
        const QList<MarkdownRow> rows = rowsOf(QStringLiteral("- a\n- b\n1. x\n2. y\n7. z\n---"));
        // The third field numbers ordered items 1, 2, 3 by position; the typed 7 is ignored.
        const QList<MarkdownRow> expected{
            {Kind::bullet, 0, 0, false, false, "a"},  {Kind::bullet, 0, 0, true, false, "b"},
            {Kind::ordered, 0, 1, false, false, "x"}, {Kind::ordered, 0, 2, true, false, "y"},
            {Kind::ordered, 0, 3, true, false, "z"},  {Kind::divider, 0, 0, false, false, {}}};
        QCOMPARE(rows, expected);
    }

    // A long text is cut into pieces that give it back whole, each within the room, and never
    // between the halves of a character outside the basic plane.
    void longTextsInPieces_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("atSpaces");
        QTest::newRow("words") << paragraphNote(9000) << true;
        // 1200 emoji take 2400 UTF-16 units and are followed by 3001 letters with no space, so
        // cuts must fall inside the word yet never between surrogate halves.
        QTest::newRow("one word of emoji")
            << QString(3001, u'a').prepend(QString::fromUtf8("😀").repeated(1200)) << false;
        // A text of exactly charactersPerRow characters must fit in a single row.
        QTest::newRow("just within the room") << QString(MarkdownRows::charactersPerRow, u'x') << false;
    }
    void longTextsInPieces()
    {
        QFETCH(QString, text);
        QFETCH(bool, atSpaces);
        // The prefixes give heading, quote and bullet rows; each must split the same way and keep
        // one kind across all its pieces.
        for (const QString &prefix :
             {QString(), QStringLiteral("# "), QStringLiteral("> "), QStringLiteral("- ")}) {
            const QList<MarkdownRow> rows = rowsOf(prefix + text);
            QVERIFY(!rows.isEmpty());
            QVERIFY(!rows.front().piece);
            // The pieces give back the text as written after trimming, so styling markers are
            // still present in the row text.
            QCOMPARE(joined(rows, 0), text.trimmed());
            for (const MarkdownRow &row : rows) {
                QVERIFY(row.text.size() <= MarkdownRows::charactersPerRow);
                QVERIFY(!row.text.back().isHighSurrogate());
                QCOMPARE(row.kind, rows.front().kind);
                // For prose, every piece but the last ends at a space.
                if (atSpaces && &row != &rows.back())
                    QVERIFY(row.text.endsWith(u' '));
            }
        }
    }

    void longCodeInPiecesOfLines()
    {
        QStringList lines;
        for (int line = 0; line < 1000; ++line)
            lines << QStringLiteral("echo %1").arg(line);
        const QList<MarkdownRow> rows =
            rowsOf(QStringLiteral("```\n") + lines.join(u'\n') + QStringLiteral("\n```\nafter"));
        // Expects the code block in 1000 / codeLinesPerRow pieces followed by one row for the
        // "after" paragraph.
        QCOMPARE(rows.size(), 1000 / MarkdownRows::codeLinesPerRow + 1);
        QCOMPARE(joined(rows, 0, u'\n'), lines.join(u'\n'));
        // Lines inside a piece are joined with "\n", while the break between pieces carries no
        // newline; joined puts that newline back.
        QCOMPARE(rows.front().text.count(u'\n'), MarkdownRows::codeLinesPerRow - 1);
        QCOMPARE(rows.back(), (MarkdownRow{Kind::paragraph, 0, 0, false, false, "after"}));
    }

    // The opening of a note is bounded and is the start of its rows; a note that fits is whole.
    void openingIsTheStartOfTheNote_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("complete");
        QTest::newRow("short note") << QStringLiteral("# 标题\n正文\n- a\n- b") << true;
        // The bullets exceed the row cap and the paragraph exceeds the character cap, so each
        // limit is hit on its own.
        QTest::newRow("100,000 bullets") << bulletNote(100000) << false;
        QTest::newRow("10 MB paragraph") << paragraphNote(10'000'000) << false;
        QTest::newRow("many short rows") << bulletNote(MarkdownRowModel::openingRows + 1) << false;
        // Exactly openingRows bullets still fit; the row above with one more is incomplete.
        QTest::newRow("just fits") << bulletNote(MarkdownRowModel::openingRows) << true;
    }
    void openingIsTheStartOfTheNote()
    {
        QFETCH(QString, text);
        QFETCH(bool, complete);
        const MarkdownRows::Opening opening =
            MarkdownRows::opening(text, MarkdownRowModel::openingCharacters, MarkdownRowModel::openingRows);
        QCOMPARE(opening.complete, complete);
        QVERIFY(opening.rows.size() <= MarkdownRowModel::openingRows);
        qsizetype characters = 0;
        for (const MarkdownRow &row : opening.rows)
            characters += row.text.size();
        QVERIFY(characters <= MarkdownRowModel::openingCharacters);

        const QList<MarkdownRow> all = rowsOf(text);
        if (complete) {
            QCOMPARE(opening.rows, all);
            return;
        }
        // Every row but the last is the note's own; the last may stop short.
        QVERIFY(!opening.rows.isEmpty());
        for (qsizetype row = 0; row + 1 < opening.rows.size(); ++row)
            QCOMPARE(opening.rows[row], all[row]);
        // The last row may be cut short to stay within openingCharacters, so it need only be a
        // prefix of the full row.
        QVERIFY(all[opening.rows.size() - 1].text.startsWith(opening.rows.back().text));
    }

    // The model of the whole note reaches its end; rich text is made for the rows asked for.
    void modelHoldsTheWholeNote()
    {
        MarkdownRowModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Two setText calls and one setOpening call each emit rowsChanged once, which gives the
        // count of three below.
        QSignalSpy rowsChanged(&model, &MarkdownRowModel::rowsChanged);
        model.setText(bulletNote(100000));
        // Without the opening limit, setText builds all 100000 rows and reports itself complete.
        QCOMPARE(model.rowCount(), 100000);
        QVERIFY(model.complete());
        const QModelIndex last = model.index(99999);
        QCOMPARE(model.data(last, MarkdownRowModel::KindRole).toString(), QStringLiteral("bullet"));
        QVERIFY(
            model.data(last, MarkdownRowModel::TextRole).toString().contains(QStringLiteral("第 100000 项")));

        model.setOpening(true);
        // Switching to the opening cuts an existing note down to openingRows rows and clears
        // complete.
        QCOMPARE(model.rowCount(), MarkdownRowModel::openingRows);
        QVERIFY(!model.complete());
        QVERIFY(model.data(model.index(0), MarkdownRowModel::TextRole)
                    .toString()
                    .contains(QStringLiteral("第 1 项")));

        // A short note fits within the opening, so complete comes back. Code rows are shown raw:
        // the bold markers inside the fence are not styled.
        model.setText(QStringLiteral("```\n**raw**\n```"));
        QVERIFY(model.complete());
        QCOMPARE(model.data(model.index(0), MarkdownRowModel::TextRole).toString(),
                 QStringLiteral("**raw**"));
        QCOMPARE(rowsChanged.count(), 3);
    }
};

QTEST_GUILESS_MAIN(TestMarkdownRows)
#include "tst_markdownrows.moc"
