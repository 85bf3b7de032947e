#include "TestEnvironment.h"
#include "terminal/TerminalEmulator.h"
#include "terminal/TerminalSelection.h"

// Selected text is what the screen shows; a wide character is taken whole or not at all.
class TestTerminalSelection : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { static TestEnvironment environment; }

    void selection_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QPoint>("from"); // column, line
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<QString>("expected");
        const int characters = int(TerminalSelection::Mode::Characters);
        const int words = int(TerminalSelection::Mode::Words);
        const int lines = int(TerminalSelection::Mode::Lines);
        // Line 0: "ls 中文名.txt  ok", line 1: "第二行", lines 2 and 3: one line wrapped over both
        QTest::addRow("plain drag") << characters << QPoint(0, 0) << QPoint(1, 0) << "ls";
        // 中 spans columns 3 and 4; ending on its first half still takes the whole character.
        QTest::addRow("ending on the first half takes the whole character")
            << characters << QPoint(0, 0) << QPoint(3, 0) << "ls 中";
        // Column 4 is the second half of 中 and column 5 the first half of 文, so both characters
        // come out.
        QTest::addRow("starting on the second half takes the whole character")
            << characters << QPoint(4, 0) << QPoint(5, 0) << "中文";
        // Dragging from the second half of 文 back to the first half of 中 gives the same text as a
        // forward drag.
        QTest::addRow("backwards drag") << characters << QPoint(6, 0) << QPoint(3, 0) << "中文";
        QTest::addRow("across lines, trailing blanks dropped")
            << characters << QPoint(15, 0) << QPoint(1, 1) << "ok\n第";
        // Word mode from column 6, inside 文, runs over the Chinese characters and through ".txt",
        // stopping at the blanks.
        QTest::addRow("double-click a Chinese word") << words << QPoint(6, 0) << QPoint(6, 0) << "中文名.txt";
        QTest::addRow("double-click a Latin word") << words << QPoint(16, 0) << QPoint(16, 0) << "ok";
        // A blank cell gives an empty word.
        QTest::addRow("double-click a blank") << words << QPoint(2, 0) << QPoint(2, 0) << "";
        QTest::addRow("triple-click a line") << lines << QPoint(4, 1) << QPoint(4, 1) << "第二行";
        QTest::addRow("lines dragged over two")
            << lines << QPoint(4, 0) << QPoint(0, 1) << "ls 中文名.txt  ok\n第二行";
        // The text has 27 characters on a 20-column screen, so it fills row 2 and continues on row
        // 3; Lines mode from either row returns the whole logical line.
        QTest::addRow("triple-click the start of a wrapped line")
            << lines << QPoint(3, 2) << QPoint(3, 2) << "a long line that wraps over";
        QTest::addRow("triple-click the wrapped part of a line")
            << lines << QPoint(3, 3) << QPoint(3, 3) << "a long line that wraps over";
    }

    void selection()
    {
        QFETCH(int, mode);
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        QFETCH(QString, expected);
        TerminalEmulator emulator(QSize(20, 4), 100);
        emulator.feed("ls 中文名.txt  ok\r\n第二行\r\na long line that wraps over");
        TerminalSelection selection;
        // QPoint holds the column first, but the selection takes the line first, so the
        // coordinates are swapped.
        selection.start(emulator, {from.y(), from.x()}, TerminalSelection::Mode(mode));
        selection.extend(emulator, {to.y(), to.x()});
        QCOMPARE(selection.text(emulator), expected);
    }

    // Output after selecting "中文名.txt" on line 0: the selection stays only while the text under
    // it does.
    void outputOverTheSelection_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QString>("expected");
        // Clearing the screen and writing over the selected cells leaves nothing selected.
        QTest::addRow("clear, then other text in its place")
            << QByteArray("\x1b[H\x1b[2Jecho one two three") << "";
        QTest::addRow("erased line") << QByteArray("\x1b[1;1H\x1b[2K") << "";
        QTest::addRow("rewritten cells") << QByteArray("\x1b[1;6Hxx") << "";
        QTest::addRow("output on another line") << QByteArray("\r\nmore") << "中文名.txt";
        // Moving the cursor changes no cells, so the selection stays.
        QTest::addRow("the cursor passing over it") << QByteArray("\x1b[1;5H\x1b[3;1H") << "中文名.txt";
        QTest::addRow("scrolled into the scrollback") << QByteArray("\r\n\r\n\r\n") << "中文名.txt";
    }

    void outputOverTheSelection()
    {
        QFETCH(QByteArray, output);
        QFETCH(QString, expected);
        TerminalEmulator emulator(QSize(20, 3), 100);
        emulator.feed("ls 中文名.txt  ok\r\n第二行");
        // Discards the damage left by the setup text, so the range taken after the output covers
        // only the rows that output touched.
        emulator.takeDamagedRows();
        TerminalSelection selection;
        // Starting in Words mode at column 6 already selects 中文名.txt, with no call to extend.
        selection.start(emulator, {0, 6}, TerminalSelection::Mode::Words);
        emulator.feed(output);
        const auto [first, last] = emulator.takeDamagedRows();
        selection.dropIfChanged(emulator, first, last);
        QCOMPARE(selection.text(emulator), expected);
    }

    void selectionReachesIntoScrollback()
    {
        TerminalEmulator emulator(QSize(10, 2), 100);
        emulator.feed("old\r\nmiddle\r\nnew");
        // Three lines on two rows: "old" has moved into the scrollback.
        QCOMPARE(emulator.scrollbackSize(), 1);
        TerminalSelection selection;
        selection.start(emulator, {0, 0}, TerminalSelection::Mode::Lines);
        selection.extend(emulator, {1, 0});
        QCOMPARE(selection.text(emulator), QStringLiteral("old\nmiddle"));
    }

    void wrappedLineIsCopiedWhole()
    {
        // One line of the program, wrapped right after its two spaces: they stay, no break is added.
        TerminalEmulator emulator(QSize(10, 3), 100);
        // "echo one  " is exactly ten characters, so the wrap falls right after the two spaces and
        // "two" starts row 1, with "next" on row 2.
        emulator.feed("echo one  two\r\nnext");
        TerminalSelection selection;
        selection.start(emulator, {0, 0}, TerminalSelection::Mode::Lines);
        selection.extend(emulator, {2, 0});
        QCOMPARE(selection.text(emulator), QStringLiteral("echo one  two\nnext"));
    }

    void shiftingPastTheTopClearsIt()
    {
        TerminalEmulator emulator(QSize(10, 2), 100);
        emulator.feed("a\r\nb");
        TerminalSelection selection;
        selection.start(emulator, {0, 0}, TerminalSelection::Mode::Lines);
        selection.shift(1);
        QVERIFY(selection.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTerminalSelection)
#include "tst_terminalselection.moc"
