#include "TestEnvironment.h"
#include "terminal/TerminalEmulator.h"
#include "terminal/TerminalText.h"

#include <QSignalSpy>

// Output bytes become the right cells: characters, colours, attributes, wide characters, the
// alternate screen, scroll regions and scrollback, also when a sequence arrives in two pieces.
class TestTerminalEmulator : public QObject {
    Q_OBJECT

private:
    static QString rowText(const TerminalEmulator &emulator, int row)
    {
        return QString::fromUtf8(emulator.activeBufferText().split('\n').value(row));
    }

    static QString lineText(const TerminalLine &line)
    {
        QString text;
        line.appendText(text, 0, line.size() - 1);
        return text.trimmed();
    }

    static QByteArray sent(QSignalSpy &spy)
    {
        QByteArray bytes;
        for (const QList<QVariant> &arguments : spy)
            bytes += arguments.first().toByteArray();
        return bytes;
    }

    // The output one character at a time, each with the combining marks that follow it (libvterm
    // gives a mark that arrives in a later write the width of its letter, but adds a mark's own
    // width when they come together), and a malformed byte with the character after it (which
    // decides where libvterm shows it); the bytes of anything else one at a time.
    static QList<QByteArray> piecesWithoutRuns(const QByteArray &output)
    {
        QList<QByteArray> pieces;
        bool glue = false;
        for (qsizetype i = 0; i < output.size();) {
            const auto lead = static_cast<unsigned char>(output[i]);
            const qsizetype length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            const QList<uint> codepoints = QString::fromUtf8(output.mid(i, length)).toUcs4();
            const bool valid = codepoints.size() == 1 && codepoints[0] != 0xFFFD;
            const QByteArray character = output.mid(i, valid ? length : 1);
            if (glue || (valid && length > 1 && QChar::isMark(codepoints[0]) && !pieces.isEmpty()))
                pieces.last() += character;
            else
                pieces += character;
            glue = lead >= 0x80 && !valid;
            i += character.size();
        }
        return pieces;
    }

    static QStringList screenLines(const TerminalEmulator &emulator)
    {
        QStringList lines;
        for (int i = 0; i < emulator.lineCount(); ++i)
            lines += lineText(emulator.line(i));
        while (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }

private slots:
    void initTestCase() { static TestEnvironment environment; }

    void colours_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<uint>("foreground");
        QTest::addColumn<uint>("background");
        QTest::addRow("default") << QByteArray("x") << uint(TerminalCell::DefaultColor)
                                 << uint(TerminalCell::DefaultColor);
        QTest::addRow("ansi red on blue")
            << QByteArray("\x1b[31;44mx") << uint(TerminalCell::PaletteColor | 1)
            << uint(TerminalCell::PaletteColor | 4);
        QTest::addRow("bright green") << QByteArray("\x1b[92mx") << uint(TerminalCell::PaletteColor | 10)
                                      << uint(TerminalCell::DefaultColor);
        QTest::addRow("256-colour index 196")
            << QByteArray("\x1b[38;5;196mx") << uint(TerminalCell::RgbColor | 0xFF0000)
            << uint(TerminalCell::DefaultColor);
        QTest::addRow("256-colour index 3 is the palette")
            << QByteArray("\x1b[48;5;3mx") << uint(TerminalCell::DefaultColor)
            << uint(TerminalCell::PaletteColor | 3);
        QTest::addRow("24-bit") << QByteArray("\x1b[38;2;1;2;3;48;2;250;251;252mx")
                                << uint(TerminalCell::RgbColor | 0x010203)
                                << uint(TerminalCell::RgbColor | 0xFAFBFC);
        QTest::addRow("reset") << QByteArray("\x1b[31;42m\x1b[0mx") << uint(TerminalCell::DefaultColor)
                               << uint(TerminalCell::DefaultColor);
    }

    void colours()
    {
        QFETCH(QByteArray, output);
        QFETCH(uint, foreground);
        QFETCH(uint, background);
        TerminalEmulator emulator(QSize(20, 4), 100);
        emulator.feed(output);
        const TerminalCell cell = emulator.screenCell(0, 0);
        QCOMPARE(cell.codepoint(), U'x');
        QCOMPARE(cell.foreground, foreground);
        QCOMPARE(cell.background, background);
    }

    void attributes_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<uint>("flags");
        QTest::addRow("bold") << QByteArray("\x1b[1mx") << uint(TerminalCell::Bold);
        QTest::addRow("dim") << QByteArray("\x1b[2mx") << uint(TerminalCell::Dim);
        QTest::addRow("italic") << QByteArray("\x1b[3mx") << uint(TerminalCell::Italic);
        QTest::addRow("underline") << QByteArray("\x1b[4mx") << uint(TerminalCell::SingleUnderline);
        QTest::addRow("double underline") << QByteArray("\x1b[4:2mx") << uint(TerminalCell::DoubleUnderline);
        QTest::addRow("curly underline") << QByteArray("\x1b[4:3mx") << uint(TerminalCell::CurlyUnderline);
        QTest::addRow("dotted underline") << QByteArray("\x1b[4:4mx") << uint(TerminalCell::DottedUnderline);
        QTest::addRow("dashed underline") << QByteArray("\x1b[4:5mx") << uint(TerminalCell::DashedUnderline);
        QTest::addRow("4:0 ends an underline") << QByteArray("\x1b[4:3m\x1b[4:0mx") << 0u;
        QTest::addRow("24 ends a dotted underline") << QByteArray("\x1b[4:4m\x1b[24mx") << 0u;
        QTest::addRow("0 ends a dashed underline") << QByteArray("\x1b[4:5m\x1b[0mx") << 0u;
        QTest::addRow("a single underline after a dotted one")
            << QByteArray("\x1b[4:4m\x1b[4mx") << uint(TerminalCell::SingleUnderline);
        QTest::addRow("dotted after dashed")
            << QByteArray("\x1b[4:5m\x1b[4:4mx") << uint(TerminalCell::DottedUnderline);
        QTest::addRow("dim and dotted together")
            << QByteArray("\x1b[2;4:4mx") << (uint(TerminalCell::Dim) | TerminalCell::DottedUnderline);
        QTest::addRow("22 ends dim, not the dotted underline")
            << QByteArray("\x1b[2;4:4m\x1b[22mx") << uint(TerminalCell::DottedUnderline);
        QTest::addRow("a dashed underline shows again after hidden")
            << QByteArray("\x1b[4:5;8m\x1b[28mx") << uint(TerminalCell::DashedUnderline);
        QTest::addRow("reverse") << QByteArray("\x1b[7mx") << uint(TerminalCell::Reverse);
        QTest::addRow("strike-through") << QByteArray("\x1b[9mx") << uint(TerminalCell::Strike);
        QTest::addRow("bold and dim together")
            << QByteArray("\x1b[1;2mx") << uint(TerminalCell::Bold | TerminalCell::Dim);
        QTest::addRow("22 ends bold and dim") << QByteArray("\x1b[1;2m\x1b[22mx") << 0u;
        QTest::addRow("0 ends dim") << QByteArray("\x1b[2m\x1b[0mx") << 0u;
        QTest::addRow("the 2 of a 24-bit colour is no dim") << QByteArray("\x1b[38;2;2;2;2mx") << 0u;
        QTest::addRow("the 2 of a 256-colour index is no dim") << QByteArray("\x1b[38;5;2mx") << 0u;
        QTest::addRow("dim notice of the session") << QByteArray("\x1b[2m[x") << uint(TerminalCell::Dim);
    }

    void attributes()
    {
        QFETCH(QByteArray, output);
        QFETCH(uint, flags);
        TerminalEmulator emulator(QSize(20, 4), 100);
        emulator.feed(output);
        const TerminalCell cell = emulator.screenCell(0, 0);
        QVERIFY(cell.codepoint() == U'x' || cell.codepoint() == U'[');
        QCOMPARE(cell.flags(), flags);
    }

    void sequenceSplitAcrossFeeds_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addRow("colour") << QByteArray("\x1b[31mx");
        QTest::addRow("dim") << QByteArray("\x1b[2mx");
        QTest::addRow("24-bit colour") << QByteArray("\x1b[38;2;10;20;30mx");
        QTest::addRow("UTF-8 of a wide character") << QByteArray("\xe4\xb8\xadx");
        QTest::addRow("a combining mark in the next chunk") << QByteArray("ae\xcc\x81x");
        QTest::addRow("colon form of a colour") << QByteArray("\x1b[38:2::0:255:255mx");
        QTest::addRow("hidden") << QByteArray("\x1b[8mx\x1b[28my");
    }

    void sequenceSplitAcrossFeeds()
    {
        QFETCH(QByteArray, output);
        TerminalEmulator whole(QSize(20, 4), 100);
        whole.feed(output);
        for (qsizetype cut = 1; cut < output.size(); ++cut) {
            TerminalEmulator split(QSize(20, 4), 100);
            split.feed(QByteArrayView(output).first(cut));
            split.feed(QByteArrayView(output).sliced(cut));
            QCOMPARE(split.line(split.scrollbackSize()), whole.line(whole.scrollbackSize()));
        }
    }

    void wideCharactersTakeTwoCells()
    {
        TerminalEmulator emulator(QSize(10, 2), 100);
        emulator.feed("a中文b");
        QCOMPARE(emulator.screenCell(0, 1).codepoint(), U'中');
        QVERIFY(emulator.screenCell(0, 1).has(TerminalCell::Wide));
        QVERIFY(emulator.screenCell(0, 2).has(TerminalCell::Continuation));
        QCOMPARE(emulator.screenCell(0, 3).codepoint(), U'文');
        QCOMPARE(emulator.screenCell(0, 5).codepoint(), U'b');
        QCOMPARE(emulator.cursor(), QPoint(6, 0));
        QCOMPARE(rowText(emulator, 0), QStringLiteral("a中文b"));
    }

    void alternateScreenComesAndGoes()
    {
        TerminalEmulator emulator(QSize(20, 4), 100);
        emulator.feed("$ vim\r\n");
        emulator.feed("\x1b[?1049h\x1b[H\x1b[2Jfull screen");
        QVERIFY(emulator.alternateScreen());
        QCOMPARE(emulator.activeBufferText(), QByteArray("full screen\n\n\n"));
        emulator.feed("\x1b[?1049l");
        QVERIFY(!emulator.alternateScreen());
        QCOMPARE(emulator.activeBufferText(), QByteArray("$ vim\n\n\n"));
    }

    void scrollRegionKeepsTheRowsOutside()
    {
        TerminalEmulator emulator(QSize(10, 5), 100);
        emulator.feed("top\r\n1\r\n2\r\n3\r\nbottom");
        // Rows 2 to 4 (1-based) scroll; the first and the last stay.
        emulator.feed("\x1b[2;4r\x1b[4;1H\nnew");
        QCOMPARE(emulator.activeBufferText(), QByteArray("top\n2\n3\nnew\nbottom"));
        QCOMPARE(emulator.scrollbackSize(), 0);
    }

    void editingSequences_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QByteArray>("screen");
        QTest::addRow("insert characters")
            << QByteArray("abcdef\x1b[1;3H\x1b[2@XY") << QByteArray("abXYcdef\n\n");
        QTest::addRow("delete characters") << QByteArray("abcdef\x1b[1;2H\x1b[3P") << QByteArray("aef\n\n");
        QTest::addRow("erase to end of line") << QByteArray("abcdef\x1b[1;3H\x1b[K") << QByteArray("ab\n\n");
        QTest::addRow("erase the screen") << QByteArray("abc\r\ndef\x1b[2J") << QByteArray("\n\n");
        QTest::addRow("insert a line") << QByteArray("1\r\n2\r\n3\x1b[2;1H\x1b[L") << QByteArray("1\n\n2");
        QTest::addRow("delete a line") << QByteArray("1\r\n2\r\n3\x1b[1;1H\x1b[M") << QByteArray("2\n3\n");
        QTest::addRow("reverse index at the top")
            << QByteArray("1\r\n2\r\n3\x1b[H\x1bM0") << QByteArray("0\n1\n2");
        QTest::addRow("writing over half a wide character")
            << QByteArray("\xe4\xb8\xad\xe6\x96\x87\x1b[1;2Hx") << QByteArray(" x\xe6\x96\x87\n\n");
        QTest::addRow("a combining accent takes no cell of its own")
            << QByteArray("e\xcc\x81!") << QByteArray("e\xcc\x81!\n\n");
        // Runs of plain text are put on the screen without libvterm; around them it still decides.
        QTest::addRow("plain text over three rows") << QByteArray("0123456789ABCDEFGHIJabcdefghij")
                                                    << QByteArray("0123456789\nABCDEFGHIJ\nabcdefghij");
        QTest::addRow("plain text in insert mode")
            << QByteArray("abc\r\x1b[4h12345678") << QByteArray("12345678ab\n\n");
        QTest::addRow("plain text over halves of wide characters")
            << QByteArray("\xe4\xb8\xad\xe4\xb8\xad\xe4\xb8\xad\xe4\xb8\xad\xe4\xb8\xad\r\x1b[1Cabcdefgh")
            << QByteArray(" abcdefgh\n\n");
        QTest::addRow("the end of an escape sequence with intermediates is no text")
            << QByteArray("\x1b F12345678") << QByteArray("12345678\n\n");
        QTest::addRow("a DCS string is no text")
            << QByteArray("\x1bPzzzzzzzzzzzz\x1b\\ok") << QByteArray("ok\n\n");
        QTest::addRow("plain text in the line-drawing set")
            << QByteArray("\x1b(0qqqqqqqqqq")
            << QByteArray("\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\n\n");
        QTest::addRow("Chinese text wraps before a character that does not fit")
            << QByteArray("\u4e2d\u6587\u5b57\u7b26\u4e32\u4e2d\u6587\u5b57\u7b26\u4e32\u4e2d")
            << QByteArray("\u4e2d\u6587\u5b57\u7b26\u4e32\n\u4e2d\u6587\u5b57\u7b26\u4e32\n\u4e2d");
        QTest::addRow("Chinese text after one column leaves the last one empty")
            << QByteArray("a\u4e2d\u6587\u5b57\u7b26\u4e32\u4e2d")
            << QByteArray("a\u4e2d\u6587\u5b57\u7b26\n\u4e32\u4e2d\n");
        QTest::addRow("a character after a single shift comes from G2")
            << QByteArray("\x1b*0\x1bNqqqqqqqqqq") << QByteArray("\u2500qqqqqqqqq\n\n");
        QTest::addRow("a sequence with more than 16 parameters is left out")
            << QByteArray("ab\x1b[1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1Hc\x1b[1;2;3;4;5;7;9;21;22;23;24;25;27;29;"
                          "30;40;1md"
                          "\x1b[1:2:3:4:5:6:7:8:9:1:2:3:4:5:6:7:8:9;1;2;3;4;5;6;7;8;9;1;2;3;4;5;6;7;8;9Je")
            << QByteArray("abcde\n\n");
        QTest::addRow("text after a locking shift to G2")
            << QByteArray("\x1b*0\x1bnqqqqqqqqqq")
            << QByteArray("\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\n\n");
    }

    void editingSequences()
    {
        QFETCH(QByteArray, output);
        QFETCH(QByteArray, screen);
        TerminalEmulator emulator(QSize(10, 3), 100);
        emulator.feed(output);
        QCOMPARE(emulator.activeBufferText(), screen);
    }

    void erasedCellsTakeTheBackground()
    {
        TerminalEmulator emulator(QSize(10, 3), 100);
        emulator.feed("\x1b[44m\x1b[2J\x1b[0m");
        QCOMPARE(emulator.screenCell(2, 9).background, uint(TerminalCell::PaletteColor | 4));
        QCOMPARE(emulator.screenCell(2, 9).codepoint(), U'\0');
    }

    void linesScrollIntoTheScrollback()
    {
        TerminalEmulator emulator(QSize(10, 3), 100);
        QSignalSpy scrolled(&emulator, &TerminalEmulator::scrolledUp);
        emulator.feed("\x1b[31mone\x1b[0m\r\ntwo\r\nthree\r\nfour\r\nfive");
        QCOMPARE(emulator.scrollbackSize(), 2);
        QCOMPARE(lineText(emulator.line(0)), QStringLiteral("one"));
        QCOMPARE(emulator.line(0).cells[0].foreground, uint(TerminalCell::PaletteColor | 1));
        QCOMPARE(lineText(emulator.line(1)), QStringLiteral("two"));
        QCOMPARE(lineText(emulator.line(4)), QStringLiteral("five"));
        QCOMPARE(emulator.activeBufferText(), QByteArray("three\nfour\nfive"));
        QCOMPARE(scrolled.count(), 1);
        QCOMPARE(scrolled.first(), (QList<QVariant>{2, 0}));
    }

    void scrollbackKeepsEveryCell_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addRow("plain") << QByteArray("plain text, é and ü");
        QTest::addRow("styles") << QByteArray(
            "\x1b[1;31mred\x1b[0m \x1b[2;3;4;7;9mall\x1b[0m \x1b[48;2;1;2;3m rgb ");
        QTest::addRow("wide characters") << QByteArray("中文 and \x1b[32m绿色\x1b[0m 😀 end");
        QTest::addRow("combining marks") << QByteArray("cafe\xcc\x81 a\xcc\x81\xcc\x82 \xe4\xb8\xad\xcc\x81");
        QByteArray rainbow;
        for (int i = 0; i < 30; ++i)
            rainbow += "\x1b[38;5;" + QByteArray::number(17 + i % 20) + 'm' + char('a' + i % 26);
        QTest::addRow("more styles than a line looks back on") << rainbow;
    }

    void scrollbackKeepsEveryCell()
    {
        QFETCH(QByteArray, output);
        TerminalEmulator emulator(QSize(30, 2), 100);
        emulator.feed(output);
        const TerminalLine onScreen = emulator.line(0);
        emulator.feed("\r\n\r\n");
        QCOMPARE(emulator.scrollbackSize(), 1);
        QCOMPARE(emulator.line(0), onScreen);
        // In a full scrollback, in the place of an older line that takes more room or less.
        for (const QByteArray &older :
             {QByteArray(), QByteArray("x"), QByteArray("plain text of some length"),
              QByteArray("\x1b[1;31m\xe4\xb8\xad\xe6\x96\x87\x1b[0m e\xcc\x81 ").repeated(4)}) {
            TerminalEmulator full(QSize(30, 1), 1);
            full.feed(older + "\r\n" + output);
            const TerminalLine shown = full.line(1);
            full.feed("\r\n");
            QCOMPARE(full.scrollbackSize(), 1);
            QCOMPARE(full.line(0), shown);
        }
    }

    // Every line, scrollback and screen, after erasing (trailing empty lines left out).
    void erasing_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QStringList>("lines");
        QTest::addRow("erasing the screen keeps the scrollback")
            << QByteArray("1\r\n2\r\n3\r\n4\x1b[H\x1b[2J") << QStringList{"1", "2"};
        QTest::addRow("clear empties the scrollback")
            << QByteArray("1\r\n2\r\n3\r\n4\x1b[H\x1b[2J\x1b[3J") << QStringList();
        QTest::addRow("erasing the scrollback keeps the screen")
            << QByteArray("1\r\n2\r\n3\r\n4\x1b[3J") << QStringList{"3", "4"};
        QTest::addRow("lines scroll into it again afterwards")
            << QByteArray("1\r\n2\r\n3\x1b[3J\r\n4\r\n5") << QStringList{"2", "3", "4", "5"};
    }

    void erasing()
    {
        QFETCH(QByteArray, output);
        QFETCH(QStringList, lines);
        TerminalEmulator emulator(QSize(10, 2), 100);
        emulator.feed(output);
        QCOMPARE(screenLines(emulator), lines);
    }

    void scrollbackKeepsOnlyItsCapacity()
    {
        TerminalEmulator emulator(QSize(10, 2), 5);
        QSignalSpy scrolled(&emulator, &TerminalEmulator::scrolledUp);
        QByteArray output;
        for (int i = 0; i < 20; ++i)
            output += QByteArray::number(i) + "\r\n";
        emulator.feed(output);
        QCOMPARE(emulator.scrollbackSize(), 5);
        // 19 lines went up; the first 5 filled the scrollback, the next 14 each pushed one out.
        QCOMPARE(scrolled.first(), (QList<QVariant>{19, 14}));
        QCOMPARE(lineText(emulator.line(0)), QStringLiteral("14"));
        QCOMPARE(lineText(emulator.line(4)), QStringLiteral("18"));
    }

    void alternateScreenAddsNoScrollback()
    {
        TerminalEmulator emulator(QSize(10, 2), 100);
        emulator.feed("\x1b[?1049h");
        for (int i = 0; i < 10; ++i)
            emulator.feed("line\r\n");
        QCOMPARE(emulator.scrollbackSize(), 0);
    }

    void growingBringsScrollbackBack()
    {
        TerminalEmulator emulator(QSize(10, 2), 100);
        emulator.feed("one\r\ntwo\r\nthree");
        QCOMPARE(emulator.scrollbackSize(), 1);
        emulator.resize(QSize(10, 3));
        QCOMPARE(emulator.scrollbackSize(), 0);
        QCOMPARE(emulator.activeBufferText(), QByteArray("one\ntwo\nthree"));
    }

    void shrinkingKeepsTheCursorLine_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QByteArray>("screen");
        QTest::addColumn<int>("scrollback");
        QTest::addColumn<int>("cursorRow");
        QTest::addRow("cursor at the bottom: top lines go to the scrollback")
            << QByteArray("1\r\n2\r\n3\r\n4\r\n5") << QByteArray("3\n4\n5") << 2 << 2;
        QTest::addRow("blank rows below the cursor go first")
            << QByteArray("1\r\n2") << QByteArray("1\n2\n") << 0 << 1;
        QTest::addRow("then lines above it")
            << QByteArray("1\r\n2\r\n3\r\n4") << QByteArray("2\n3\n4") << 1 << 2;
    }

    void shrinkingKeepsTheCursorLine()
    {
        QFETCH(QByteArray, output);
        QFETCH(QByteArray, screen);
        QFETCH(int, scrollback);
        QFETCH(int, cursorRow);
        TerminalEmulator emulator(QSize(10, 5), 100);
        emulator.feed(output);
        emulator.resize(QSize(10, 3));
        QCOMPARE(emulator.activeBufferText(), screen);
        QCOMPARE(emulator.scrollbackSize(), scrollback);
        QCOMPARE(emulator.cursor().y(), cursorRow);
        // Output goes on at the cursor.
        emulator.feed("x");
        QVERIFY(emulator.activeBufferText().split('\n').at(cursorRow).endsWith('x'));
    }

    void activeBufferKeepsBlankLines()
    {
        TerminalEmulator emulator(QSize(10, 4), 100);
        QCOMPARE(emulator.activeBufferText(), QByteArray("\n\n\n"));
        emulator.feed("\r\n  hi  ");
        QCOMPARE(emulator.activeBufferText(), QByteArray("\n  hi\n\n"));
    }

    void answersGoToTheProgram()
    {
        TerminalEmulator emulator(QSize(10, 4), 100);
        QSignalSpy sent(&emulator, &TerminalEmulator::sendRequested);
        emulator.feed("\x1b[6n"); // where is the cursor?
        QCOMPARE(sent.count(), 1);
        QCOMPARE(sent.first().first().toByteArray(), QByteArray("\x1b[1;1R"));
    }

    void clipboardRequestsAreRefused()
    {
        TerminalEmulator emulator(QSize(10, 4), 100);
        QSignalSpy sent(&emulator, &TerminalEmulator::sendRequested);
        emulator.feed("\x1b]52;c;?\x07\x1b]52;c;aGVsbG8=\x07ok");
        QCOMPARE(sent.count(), 0);
        QCOMPARE(emulator.activeBufferText().left(2), QByteArray("ok"));
    }

    void bellRings()
    {
        TerminalEmulator emulator(QSize(10, 4), 100);
        QSignalSpy bell(&emulator, &TerminalEmulator::bellRung);
        emulator.feed("a\x07"
                      "b\x1b]0;title\x07");
        QCOMPARE(bell.count(), 1);
    }

    void cursorShapeAndVisibility()
    {
        TerminalEmulator emulator(QSize(10, 4), 100);
        emulator.feed("\x1b[?25l\x1b[4 q");
        QVERIFY(!emulator.cursorVisible());
        QCOMPARE(emulator.cursorShape(), TerminalEmulator::CursorShape::Underline);
        emulator.feed("\x1b[?25h\x1b[6 q");
        QVERIFY(emulator.cursorVisible());
        QCOMPARE(emulator.cursorShape(), TerminalEmulator::CursorShape::Bar);
    }

    // One row per fault that programs ran into: the cell at `column` of the first row afterwards.
    void cellsOfRealPrograms_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<uint>("foreground");
        QTest::addColumn<uint>("background");
        QTest::addColumn<uint>("flags");
        const uint none = TerminalCell::DefaultColor;
        const uint rgb = TerminalCell::RgbColor;
        const uint palette = TerminalCell::PaletteColor;
        QTest::addRow("combining acute accent")
            << QByteArray("cafe\xcc\x81!") << 3 << QStringLiteral("e\u0301") << none << none << 0u;
        QTest::addRow("Hebrew letter with two points")
            << QByteArray("\xd7\xa9\xd7\x81\xd6\xb8") << 0 << QStringLiteral("\u05e9\u05c1\u05b8") << none
            << none << 0u;
        QTest::addRow("two marks on one letter")
            << QByteArray("a\xcc\x81\xcc\x82!") << 0 << QStringLiteral("a\u0301\u0302") << none << none << 0u;
        QTest::addRow("combining strike-through mark")
            << QByteArray("a\xcc\xb6"
                          "b")
            << 0 << QStringLiteral("a\u0336") << none << none << 0u;
        QTest::addRow("plain letter after a combined one")
            << QByteArray("e\xcc\x81x") << 1 << QStringLiteral("x") << none << none << 0u;
        QTest::addRow("256-colour cube uses xterm's levels")
            << QByteArray("\x1b[38;5;67;48;5;16mx") << 0 << QStringLiteral("x") << (rgb | 0x5F87AF)
            << (rgb | 0x000000) << 0u;
        QTest::addRow("256-colour grey ramp uses xterm's greys")
            << QByteArray("\x1b[38;5;232;48;5;255mx") << 0 << QStringLiteral("x") << (rgb | 0x080808)
            << (rgb | 0xEEEEEE) << 0u;
        QTest::addRow("bold with a base colour is drawn bright")
            << QByteArray("\x1b[1;30mx") << 0 << QStringLiteral("x") << (palette | 8) << none
            << uint(TerminalCell::Bold);
        QTest::addRow("colour set after bold is brightened too")
            << QByteArray("\x1b[1m\x1b[34mx") << 0 << QStringLiteral("x") << (palette | 12) << none
            << uint(TerminalCell::Bold);
        QTest::addRow("normal intensity returns the base colour")
            << QByteArray("\x1b[1;31m\x1b[22mx") << 0 << QStringLiteral("x") << (palette | 1) << none << 0u;
        QTest::addRow("bright colours stay bright when bold")
            << QByteArray("\x1b[1;91mx") << 0 << QStringLiteral("x") << (palette | 9) << none
            << uint(TerminalCell::Bold);
        QTest::addRow("hidden text") << QByteArray("\x1b[8mx") << 0 << QStringLiteral("x") << none << none
                                     << uint(TerminalCell::Hidden);
        QTest::addRow("hidden and dim together")
            << QByteArray("\x1b[2;8mx") << 0 << QStringLiteral("x") << none << none
            << uint(TerminalCell::Dim | TerminalCell::Hidden);
        QTest::addRow("22 ends dim, not hidden")
            << QByteArray("\x1b[2;8m\x1b[22mx") << 0 << QStringLiteral("x") << none << none
            << uint(TerminalCell::Hidden);
        QTest::addRow("28 shows text again")
            << QByteArray("\x1b[8m\x1b[28mx") << 0 << QStringLiteral("x") << none << none << 0u;
        QTest::addRow("0 ends hidden")
            << QByteArray("\x1b[8m\x1b[0mx") << 0 << QStringLiteral("x") << none << none << 0u;
        QTest::addRow("colon true colour with an empty colour-space slot")
            << QByteArray("\x1b[38:2::0:255:255mx") << 0 << QStringLiteral("x") << (rgb | 0x00FFFF) << none
            << 0u;
        QTest::addRow("colon true colour with a colour-space id")
            << QByteArray("\x1b[48:2:1:10:20:30mx") << 0 << QStringLiteral("x") << none << (rgb | 0x0A141E)
            << 0u;
        QTest::addRow("colon 256-colour index")
            << QByteArray("\x1b[38:5:196mx") << 0 << QStringLiteral("x") << (rgb | 0xFF0000) << none << 0u;
        QTest::addRow("SGR 21 is a double underline") << QByteArray("\x1b[21mx") << 0 << QStringLiteral("x")
                                                      << none << none << uint(TerminalCell::DoubleUnderline);
        QTest::addRow("curly underline") << QByteArray("\x1b[4:3mx") << 0 << QStringLiteral("x") << none
                                         << none << uint(TerminalCell::CurlyUnderline);
        QTest::addRow("0x5F of the line-drawing set is blank")
            << QByteArray("\x1b(0_q") << 0 << QStringLiteral(" ") << none << none << 0u;
        QTest::addRow("0x5F of the line-drawing set shifted in with SO")
            << QByteArray("\x1b)0\x0e_\x0f") << 0 << QStringLiteral(" ") << none << none << 0u;
        QTest::addRow("0x5F is an underscore again after SI")
            << QByteArray("\x1b)0\x0e\x0f_") << 0 << QStringLiteral("_") << none << none << 0u;
        QTest::addRow("0x5F is an underscore again in ASCII")
            << QByteArray("\x1b(0\x1b(B_") << 0 << QStringLiteral("_") << none << none << 0u;
        QTest::addRow("line drawing comes back with the restored cursor")
            << QByteArray("\x1b(0\x1b"
                          "7\x1b(B\x1b"
                          "8q")
            << 0 << QStringLiteral("\u2500") << none << none << 0u;
        QTest::addRow("line drawing comes back after the alternate screen")
            << QByteArray("\x1b(0\x1b[?1049h\x1b(B\x1b[?1049lq") << 0 << QStringLiteral("\u2500") << none
            << none << 0u;
        QTest::addRow("emoji takes two cells")
            << QByteArray("\xf0\x9f\x98\x80") << 0 << QStringLiteral("\U0001F600") << none << none
            << uint(TerminalCell::Wide);
    }

    void cellsOfRealPrograms()
    {
        QFETCH(QByteArray, output);
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(uint, foreground);
        QFETCH(uint, background);
        QFETCH(uint, flags);
        TerminalEmulator emulator(QSize(20, 4), 100);
        emulator.feed(output);
        const TerminalLine line = emulator.line(0);
        QString shown;
        line.appendText(shown, column, column);
        QCOMPARE(shown, text);
        const TerminalCell cell = line.cells[static_cast<size_t>(column)];
        QCOMPARE(cell.foreground, foreground);
        QCOMPARE(cell.background, background);
        QCOMPARE(cell.flags(), flags);
    }

    void marksAreCopiedAndKeptInTheScrollback()
    {
        TerminalEmulator emulator(QSize(10, 2), 100);
        emulator.feed("cafe\xcc\x81 \xc3\xb1");
        QCOMPARE(emulator.activeBufferText(), QByteArray("cafe\xcc\x81 \xc3\xb1\n"));
        const TerminalLine onScreen = emulator.line(0);
        emulator.feed("\r\n\r\n");
        QCOMPARE(emulator.line(0), onScreen);
        // Writing over the accented cell takes its mark away.
        TerminalEmulator overwritten(QSize(10, 2), 100);
        overwritten.feed("e\xcc\x81\rx");
        QCOMPARE(overwritten.activeBufferText(), QByteArray("x\n"));
        // Characters inserted before it carry the mark along.
        overwritten.feed("\re\xcc\x81\r\x1b[2@");
        QCOMPARE(overwritten.activeBufferText(), QByteArray("  e\xcc\x81\n"));
    }

    void modes_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QByteArray>("screen");
        QTest::addColumn<bool>("alternate");
        QTest::addRow("mode 47 shows the alternate screen")
            << QByteArray("main\x1b[?47h\x1b[Halt") << QByteArray("alt\n\n") << true;
        QTest::addRow("leaving mode 47 keeps the main screen")
            << QByteArray("main\x1b[?47h\x1b[H\x1b[2Jalt\x1b[?47l") << QByteArray("main\n\n") << false;
        QTest::addRow("DECCOLM clears and homes the cursor")
            << QByteArray("one\r\ntwo\x1b[?3hx") << QByteArray("x\n\n") << false;
        QTest::addRow("DECCOLM back to 80 columns too")
            << QByteArray("one\r\ntwo\x1b[?3lx") << QByteArray("x\n\n") << false;
        QTest::addRow("other modes in the same sequence still apply")
            << QByteArray("one\x1b[?3;1049hx") << QByteArray("x\n\n") << true;
        QTest::addRow("alternate screen after another mode")
            << QByteArray("one\x1b[?25;1049hx") << QByteArray("   x\n\n") << true;
        QTest::addRow("leaving the alternate screen after another mode")
            << QByteArray("one\x1b[?1049h\x1b[?25;1049lx") << QByteArray("onex\n\n") << false;
        QTest::addRow("mode 47 after another mode")
            << QByteArray("main\x1b[?1;47h\x1b[Halt") << QByteArray("alt\n\n") << true;
        QTest::addRow("insert mode after newline mode")
            << QByteArray("abc\r\x1b[20;4hX") << QByteArray("Xabc\n\n") << false;
        QTest::addRow("newline mode after insert mode")
            << QByteArray("abc\x1b[4;20h\nX") << QByteArray("abc\nX\n") << false;
    }

    void modes()
    {
        QFETCH(QByteArray, output);
        QFETCH(QByteArray, screen);
        QFETCH(bool, alternate);
        TerminalEmulator emulator(QSize(10, 3), 100);
        emulator.feed(output);
        QCOMPARE(emulator.activeBufferText(), screen);
        QCOMPARE(emulator.alternateScreen(), alternate);
    }

    void reverseScreenMode()
    {
        TerminalEmulator emulator(QSize(10, 3), 100);
        emulator.feed("\x1b[?5h");
        QVERIFY(emulator.reverseScreen());
        emulator.feed("\x1b[?5l");
        QVERIFY(!emulator.reverseScreen());
    }

    void replies_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QByteArray>("reply");
        QTest::addRow("background colour, BEL")
            << QByteArray("\x1b]11;?\x07") << QByteArray("\x1b]11;rgb:0e0e/1010/1313\x07");
        QTest::addRow("foreground colour, ST")
            << QByteArray("\x1b]10;?\x1b\\") << QByteArray("\x1b]10;rgb:d6d6/dbdb/e0e0\x1b\\");
        QTest::addRow("palette colour")
            << QByteArray("\x1b]4;1;?\x07") << QByteArray("\x1b]4;1;rgb:ffff/6b6b/5e5e\x07");
        QTest::addRow("256-colour palette, two at once")
            << QByteArray("\x1b]4;196;?;244;?\x1b\\")
            << QByteArray("\x1b]4;196;rgb:ffff/0000/0000\x1b\\\x1b]4;244;rgb:8080/"
                          "8080/8080\x1b\\");
        QTest::addRow("each query ended its own way")
            << QByteArray("\x1b]11;?\x1b\\\x1b]10;?\x07")
            << QByteArray("\x1b]11;rgb:0e0e/1010/1313\x1b\\\x1b]10;rgb:d6d6/dbdb/"
                          "e0e0\x07");
        QTest::addRow("setting a colour is no query") << QByteArray("\x1b]11;#000000\x07") << QByteArray();
        QTest::addRow("cursor position") << QByteArray("ab\x1b[6n") << QByteArray("\x1b[1;3R");
        QTest::addRow("cursor colour")
            << QByteArray("\x1b]12;?\x07") << QByteArray("\x1b]12;rgb:d6d6/dbdb/e0e0\x07");
        QTest::addRow("foreground, background and cursor colours at once")
            << QByteArray("\x1b]10;?;?;?\x1b\\")
            << QByteArray("\x1b]10;rgb:d6d6/dbdb/e0e0\x1b\\\x1b]11;rgb:0e0e/1010/1313\x1b\\"
                          "\x1b]12;rgb:d6d6/dbdb/e0e0\x1b\\");
        QTest::addRow("text area in pixels") << QByteArray("\x1b[14t") << QByteArray("\x1b[4;64;80t");
        QTest::addRow("cell in pixels") << QByteArray("\x1b[16t") << QByteArray("\x1b[6;16;8t");
        QTest::addRow("text area in cells") << QByteArray("\x1b[18t") << QByteArray("\x1b[8;4;10t");
        QTest::addRow("version (XTVERSION)")
            << QByteArray("\x1b[>q") << QByteArray("\x1bP>|Tidewick(" TIDEWICK_VERSION ")\x1b\\");
        QTest::addRow("version with its parameter")
            << QByteArray("\x1b[>0q") << QByteArray("\x1bP>|Tidewick(" TIDEWICK_VERSION ")\x1b\\");
    }

    void replies()
    {
        QFETCH(QByteArray, output);
        QFETCH(QByteArray, reply);
        // Whole, and cut in two at every byte.
        for (qsizetype cut = 0; cut < output.size(); ++cut) {
            TerminalEmulator emulator(QSize(10, 4), 100);
            emulator.setCellPixelSize(QSize(8, 16));
            QSignalSpy spy(&emulator, &TerminalEmulator::sendRequested);
            emulator.feed(QByteArrayView(output).first(cut));
            emulator.feed(QByteArrayView(output).sliced(cut));
            QCOMPARE(sent(spy), reply);
        }
    }

    void focusReportsOnlyWhenAsked()
    {
        TerminalEmulator emulator(QSize(10, 4), 100);
        QSignalSpy spy(&emulator, &TerminalEmulator::sendRequested);
        emulator.focusChanged(true);
        emulator.feed("\x1b[?1004h");
        emulator.focusChanged(false);
        emulator.focusChanged(true);
        QCOMPARE(sent(spy), QByteArray("\x1b[O\x1b[I"));
    }

    void reflow_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QByteArray>("more");
        QTest::addRow("narrowing wraps instead of cutting")
            << QByteArray("abcdefghijKLMNO") << QSize(5, 4) << QStringList{"abcde", "fghij", "KLMNO"}
            << QByteArray();
        QTest::addRow("widening joins the wrapped rows")
            << QByteArray("abcdefghijKLMNO\r\nnext") << QSize(20, 4) << QStringList{"abcdefghijKLMNO", "next"}
            << QByteArray();
        QTest::addRow("a line ended by the program stays apart")
            << QByteArray("abcdefghij\r\nKL") << QSize(20, 4) << QStringList{"abcdefghij", "KL"}
            << QByteArray();
        QTest::addRow("lines wrapped into the scrollback come back")
            << QByteArray("0123456789abcdefghij0123456789\r\n$ ") << QSize(30, 4)
            << QStringList{"0123456789abcdefghij0123456789", "$"} << QByteArray();
        QTest::addRow("narrowing pushes rewrapped lines into the scrollback")
            << QByteArray("0123456789\r\nabcdefghij\r\n$ ") << QSize(5, 4)
            << QStringList{"01234", "56789", "abcde", "fghij", "$"} << QByteArray();
        QTest::addRow("the blank a wide character left at the edge goes")
            << QByteArray("abcdefghi\xe4\xb8\xad") << QSize(20, 4) << QStringList{"abcdefghi\u4e2d"}
            << QByteArray();
        QTest::addRow("a wide character is not split by narrowing")
            << QByteArray("abcd\xe4\xb8\xad") << QSize(5, 4) << QStringList{"abcd", "\u4e2d"} << QByteArray();
        QTest::addRow("output goes on after the moved cursor")
            << QByteArray("abcdefghijKL") << QSize(6, 4) << QStringList{"abcdef", "ghijKL", "x"}
            << QByteArray("x");
        QTest::addRow("the cursor keeps its place in the text")
            << QByteArray("abcdefghijKLMNO\x1b[2;2H") << QSize(5, 4) << QStringList{"abcde", "fghij", "KxMNO"}
            << QByteArray("x");
        QTest::addRow("marks move with their characters")
            << QByteArray("abcdefghie\xcc\x81z") << QSize(5, 4) << QStringList{"abcde", "fghie\u0301", "z"}
            << QByteArray();
    }

    void reflow()
    {
        QFETCH(QByteArray, output);
        QFETCH(QSize, size);
        QFETCH(QStringList, lines);
        QFETCH(QByteArray, more);
        TerminalEmulator emulator(QSize(10, 3), 100);
        emulator.feed(output);
        emulator.resize(size);
        emulator.feed(more);
        QCOMPARE(screenLines(emulator), lines);
    }

    void reflowThereAndBackKeepsEverything()
    {
        TerminalEmulator emulator(QSize(12, 4), 1000);
        QByteArray output;
        for (int i = 0; i < 20; ++i)
            output += "line " + QByteArray::number(i) + QByteArray(i % 4 * 5, '=') + "|\r\n";
        output += "\x1b[32m$\x1b[0m ";
        emulator.feed(output);
        const QStringList before = screenLines(emulator);
        const QPoint cursor = emulator.cursor();
        for (int width : {7, 3, 30, 12})
            emulator.resize(QSize(width, 4));
        QCOMPARE(screenLines(emulator), before);
        QCOMPARE(emulator.cursor(), cursor);
        QCOMPARE(emulator.screenCell(3, 0).foreground, uint(TerminalCell::PaletteColor | 2));
    }

    void alternateScreenIsNotReflowed()
    {
        TerminalEmulator emulator(QSize(10, 3), 100);
        emulator.feed("abcdefghijKL\r\n\x1b[?1049h\x1b[Habcdefghij");
        emulator.resize(QSize(5, 3));
        QCOMPARE(emulator.activeBufferText(), QByteArray("abcde\n\n"));
        emulator.feed("\x1b[?1049l");
        QCOMPARE(screenLines(emulator), (QStringList{"abcde", "fghij", "KL"}));
    }

    // Runs of plain text are put on the screen, and plain SGR sequences applied to the pen, without
    // libvterm's work per character: every cell (characters, widths, look, marks), every wrap, the
    // cursor and the answers are what libvterm alone gives for the same output, whether it comes
    // at once or in short pieces.
    void directOutputGivesLibvtermsCells_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addRow("ASCII over several rows")
            << QByteArray("The quick brown fox jumps over the lazy dog. ").repeated(3);
        QTest::addRow("Chinese log lines")
            << QByteArray("2026-03-03 10:21:07 [\u4fe1\u606f] "
                          "\u670d\u52a1\u5df2\u542f\u52a8\uff0c\u76d1\u542c\u7aef\u53e3 8080\uff0c"
                          "\u5de5\u4f5c\u8fdb\u7a0b 4 \u4e2a\r\n")
                   .repeated(3);
        QTest::addRow("short coloured runs")
            << QByteArray("\x1b[1;34mbin\x1b[0m  \x1b[1;32mdeploy.sh\x1b[0m  "
                          "\x1b[33m\u8b66\u544a\x1b[0m\uff1a\u78c1\u76d8 "
                          "\x1b[1;31m91%\x1b[0m\uff0c\u8bf7\u53ca\u65f6\u6e05\u7406\u65e5\u5fd7\u3002\x1b[41;"
                          "97m ERROR \x1b[0m\r\n")
                   .repeated(2);
        QTest::addRow("over halves of wide characters")
            << QByteArray("\u4e2d\u6587\u4e2d\u6587\u4e2d\u6587\u4e2d\u6587\u4e2d\u6587\r "
                          "x\u5b57\u5b57\u5b57\u5b57abc\u5b57\u5b57\u5b57\u5b57");
        QTest::addRow("combining marks after plain characters") << QByteArray(
            "\u00e9\u00e8\u00ea\u00eb\u00e0\u00e2\u00e4\u00e7e\u0301\u0302 \u4e2d\u6587\u5b57\u7b26\u0301 "
            "\u304b\u3099\u304c\u304e\u3050\u3052\u3054\u3099 \u3000\u302a");
        QTest::addRow("box drawing, Greek, Cyrillic, fullwidth forms") << QByteArray(
            "\u250c\u2500\u2500\u2500\u2500\u2510 \u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac "
            "\u0420\u0443\u0441\u0441\u043a\u0438\u0439 "
            "\uff21\uff22\uff23\uff24\uff0c\u3002\u201c\u2026\u201d \u2588\u2592\u2591");
        QTest::addRow("a soft hyphen, emoji and malformed UTF-8 between runs")
            << QByteArray("abcdefgh\u00adijklmnop \U0001F600\u4e2d\u6587\u5b57\u7b26 \xe0\x82\xa0"
                          "abcdefghij \xc3(xyzxyzxyz \xed\xa0\x80"
                          "abcdefgh");
        QTest::addRow("no wrap at the right edge")
            << QByteArray("\x1b[?"
                          "7l\u4e2d\u6587\u5b57\u7b26\u4e32\u4e2d\u6587\u5b57\u7b26\u4e32\u4e2d\u6587\u5b57"
                          "\u7b26\u4e32 and more text than fits");
        QTest::addRow("styles on Chinese text")
            << QByteArray("\x1b[1;3;4;7;9;38;5;208;48;2;1;2;3m\u4e2d\u6587\u5b57\u7b26\u4e32 "
                          "\x1b[2;8m\u4e2d\u6587\u5b57\u7b26\u4e32\x1b[0m");
        QTest::addRow("scrolling region and insert mode") << QByteArray(
            "\x1b[2;3r\x1b[2;"
            "1H\u4e2d\u6587\u5b57\u7b26\u4e32\u4e2d\u6587\u5b57\u7b26\u4e32\u4e2d\u6587\u5b57\u7b26\u4e32"
            "\x1b[4h\x1b[1;3H\u4e2d\u6587\u5b57\u7b26\u4e32\u4e2d\u6587");
        // Every character that may go to the screen directly, beside one that libvterm puts.
        QByteArray plain;
        for (char32_t c = 0xA0; c < 0x10000; ++c) {
            if (TerminalText::plainWidth(c) > 0)
                plain += QString::fromUcs4(&c, 1).toUtf8();
        }
        QTest::addRow("every plain character") << plain;

        QByteArray items;
        for (int item : {1, 22, 3, 23, 4, 21, 24, 5, 25, 7, 27, 9, 29, 2, 22, 8, 28, 1, 2, 22, 0})
            items += "\x1b[" + QByteArray::number(item) + "mx";
        for (int base : {30, 40, 90, 100}) {
            for (int item = base; item < base + 8; ++item)
                items += "\x1b[" + QByteArray::number(item) + "my\x1b[1mz";
            items += "\x1b[" + QByteArray::number(base < 90 ? base + 9 : 0) + "mw";
        }
        QTest::addRow("every SGR item alone, between characters") << items;
        QTest::addRow("extended colours and bold brightening") << QByteArray(
            "\x1b[38;5;1mA\x1b[38;5;208mB\x1b[48;5;15mC\x1b[48;5;255mD\x1b[38;2;255;105;180mE\x1b[1mF"
            "\x1b[48;2;0;0;0;38;5;3mG\x1b[22mH\x1b[31;1mI\x1b[0;90;1mJ\x1b[39mK\x1b[m\r\n");
        QTest::addRow("resets and missing items amid lists")
            << QByteArray("\x1b[1;;4mA\x1b[;3mB\x1b[4;0;7mC\x1b[mD\x1b[1;3;4;7;9;31;42;0;35mE\x1b[0;0mF");
        QTest::addRow("sequences only libvterm reads") << QByteArray(
            "\x1b[1;31m\x1b[38;5mA\x1b[38;2;1;2mB\x1b[38;5;300mC\x1b[58;5;1mD\x1b[4:3mE\x1b[6mF\x1b[26;1mG"
            "\x1b[0;1;3;4;5;7;9;21;22;23;24;25;27;29;30;40;1mH\x1b[>4;1mI\x1b[?1mJ\x1b[38;7;1mK\x1b[38:5:2mL"
            "\x1b[1\nmM\x1b[3\x18mN\x1b[00000000000000000000000000004mO");
        QTest::addRow("dim, hidden, dotted and dashed underlines")
            << QByteArray("\x1b[2mA\x1b[8mB\x1b[4:4mC\x1b[4:5mD\x1b[22;28;24mE\x1b[2;4mF\x1b[4:4;2mG\x1b["
                          "0mH\x1b[2;1mI\x1b[22mJ");
        QTest::addRow("the pen saved with the cursor, erased and scrolled in")
            << QByteArray("\x1b[1;31mA\x1b"
                          "7\x1b[0;42mB\x1b[K\x1b"
                          "8C\x1b[44m\x1b[2K\x1b[s\x1b[45mD\x1b[uE\x1b[35m\x1b[?1049h"
                          "\x1b[0mX\x1b[?1049lY\x1b[46m\r\n\r\n\r\n\r\n\r\n\x1b[33mreset\x1b"
                          "c after\x1b[1;2;32m\x1b[!pZ");
        QTest::addRow("combining marks after a style")
            << QByteArray("e\x1b[1m\u0301 a\x1b[31m\u0302b\x1b[0m\u0303 \u4e2d\x1b[4m\u0301\u6587\x1b[m");
        QTest::addRow("bench-like lines")
            << QByteArray("\x1b[1;34mbin\x1b[0m  \x1b[1;32mdeploy.sh\x1b[0m  \x1b[36mlib\x1b[0m  "
                          "\x1b[38;5;208mREADME\x1b[0m  "
                          "\x1b[38;2;255;105;180mnotes.md\x1b[0m  \x1b[2m(dim)\x1b[0m \x1b[41;97m ERROR "
                          "\x1b[0m done\r\n")
                   .repeated(3);
    }

    void directOutputGivesLibvtermsCells()
    {
        QFETCH(QByteArray, output);
        // The reporting of the pen (DECRQSS) after every piece of output.
        const QByteArray penQuery = "\x1bP$qm\x1b\\";
        const QList<QByteArray> pieces = piecesWithoutRuns(output);
        // Pieces of at least 7 bytes, a character with its marks never split.
        QList<QByteArray> shortPieces;
        for (const QByteArray &piece : pieces) {
            if (shortPieces.isEmpty() || shortPieces.last().size() >= 7)
                shortPieces += piece;
            else
                shortPieces.last() += piece;
        }
        for (const QSize size : {QSize(20, 4), QSize(23, 4)}) {
            TerminalEmulator reference(size, 5000);
            reference.setLibvtermOnly(true);
            QSignalSpy referenceAnswers(&reference, &TerminalEmulator::sendRequested);
            for (const QByteArray &piece : pieces)
                reference.feed(piece);
            reference.feed(penQuery);
            for (const QList<QByteArray> &feeds : {QList<QByteArray>{output}, shortPieces}) {
                TerminalEmulator direct(size, 5000);
                QSignalSpy answers(&direct, &TerminalEmulator::sendRequested);
                for (const QByteArray &piece : feeds)
                    direct.feed(piece);
                direct.feed(penQuery);
                QCOMPARE(direct.lineCount(), reference.lineCount());
                for (int i = 0; i < direct.lineCount(); ++i) {
                    if (direct.line(i) != reference.line(i))
                        QFAIL(qPrintable(QStringLiteral("%1 feeds, line %2 differs: %3 | %4")
                                             .arg(feeds.size())
                                             .arg(i)
                                             .arg(lineText(direct.line(i)), lineText(reference.line(i)))));
                }
                QCOMPARE(direct.cursor(), reference.cursor());
                QCOMPARE(sent(answers), sent(referenceAnswers));
            }
        }
    }

    void largeOutputInOneFeed()
    {
        // libvterm alone overflows the stack with a write this large.
        TerminalEmulator emulator(QSize(20, 3), 100);
        QByteArray output;
        for (int i = 0; output.size() < 3 * 1024 * 1024; ++i)
            output += "line \xe4\xb8\xad" + QByteArray::number(i) + "\r\n";
        emulator.feed(output + "end");
        QCOMPARE(emulator.scrollbackSize(), 100);
        QVERIFY(emulator.activeBufferText().endsWith("\nend"));
        QVERIFY(emulator.activeBufferText().startsWith("line \xe4\xb8\xad"));
    }

    void damageCoversTheChangedRows()
    {
        TerminalEmulator emulator(QSize(10, 6), 100);
        emulator.takeDamagedRows();
        emulator.feed("\x1b[3;1Hx\x1b[5;1Hy");
        const auto [first, last] = emulator.takeDamagedRows();
        QVERIFY(first <= 2 && first >= 0);
        QVERIFY(last >= 4 && last <= 5);
        QCOMPARE(emulator.takeDamagedRows(), std::make_pair(-1, -1));
    }
};

QTEST_GUILESS_MAIN(TestTerminalEmulator)
#include "tst_terminalemulator.moc"
