#include "TerminalEmulator.h"
#include "TestEnvironment.h"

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

    static QString lineText(const std::vector<TerminalCell> &cells)
    {
        QString text;
        for (const TerminalCell &cell : cells) {
            if (cell.has(TerminalCell::Continuation))
                continue;
            const char32_t c = cell.codepoint();
            text += c == 0 ? QString(u' ') : QString::fromUcs4(&c, 1);
        }
        return text.trimmed();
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
        QTest::addRow("underline") << QByteArray("\x1b[4mx") << uint(TerminalCell::Underline);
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
            << QByteArray("e\xcc\x81!") << QByteArray("e!\n\n");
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
        QCOMPARE(emulator.line(0)[0].foreground, uint(TerminalCell::PaletteColor | 1));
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
    }

    void scrollbackKeepsEveryCell()
    {
        QFETCH(QByteArray, output);
        TerminalEmulator emulator(QSize(30, 2), 100);
        emulator.feed(output);
        const std::vector<TerminalCell> onScreen = emulator.line(0);
        emulator.feed("\r\n\r\n");
        QCOMPARE(emulator.scrollbackSize(), 1);
        QCOMPARE(emulator.line(0), onScreen);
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
        QTest::addRow("blank rows below the cursor go first") << QByteArray("1\r\n2") << QByteArray("1\n2\n") << 0 << 1;
        QTest::addRow("then lines above it") << QByteArray("1\r\n2\r\n3\r\n4") << QByteArray("2\n3\n4") << 1 << 2;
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
