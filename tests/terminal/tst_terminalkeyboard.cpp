/*
 * Checks the bytes that TerminalEmulator emits through sendRequested for key presses, pastes and
 * mode changes. Each test builds a fresh 80 by 24 emulator with 100 lines of scrollback and may
 * feed it mode-setting output first. The QSignalSpy is attached only after that, so only the bytes
 * of the key or paste are recorded. The test then calls pressKey or paste and compares the joined
 * payloads with the xterm encodings. pressKey's return value is checked as well: true when the key
 * became bytes, false when it is left for the window's shortcuts.
 */
#include "TestEnvironment.h"
#include "terminal/TerminalEmulator.h"

#include <QSignalSpy>

// The bytes a key press sends are the xterm ones shells and full-screen programs understand.
class TestTerminalKeyboard : public QObject {
    Q_OBJECT

private:
    // Joins the first argument of every recorded sendRequested emission in order, so a key sent in
    // several emissions still compares as one byte string; with no emissions the result is empty.
    static QByteArray sent(QSignalSpy &spy)
    {
        QByteArray bytes;
        for (const QList<QVariant> &arguments : spy)
            bytes += arguments.first().toByteArray();
        return bytes;
    }

private slots:
    // A function-local static, built on the first test and kept until the process exits, so every
    // test below runs inside the same environment.
    void initTestCase() { static TestEnvironment environment; }

    void keys_data()
    {
        // modifiers is stored as an int and cast back to Qt::KeyboardModifiers in keys(); text is
        // what the platform would deliver with the key, and may be empty when the key code alone
        // decides the bytes.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("applicationCursor");
        QTest::addColumn<QByteArray>("expected");
        const int none = Qt::NoModifier;
        const int ctrl = Qt::ControlModifier;
        const int shift = Qt::ShiftModifier;
        const int alt = Qt::AltModifier;
        QTest::addRow("letter") << int(Qt::Key_A) << none << "a" << false << QByteArray("a");
        // Key code 0 with only text: the text goes out as its UTF-8 bytes.
        QTest::addRow("Chinese text") << 0 << none << "中" << false << QByteArray("\xe4\xb8\xad");
        QTest::addRow("Enter") << int(Qt::Key_Return) << none << "\r" << false << QByteArray("\r");
        QTest::addRow("keypad Enter") << int(Qt::Key_Enter) << none << "\r" << false << QByteArray("\r");
        QTest::addRow("Shift+Enter is plain CR")
            << int(Qt::Key_Return) << shift << "\r" << false << QByteArray("\r");
        // Rows with empty text, like this one, show that the bytes come from the key code and
        // modifiers rather than from the event's text.
        QTest::addRow("Ctrl+Enter is plain CR")
            << int(Qt::Key_Return) << ctrl << "" << false << QByteArray("\r");
        // Backspace sends DEL (0x7f) although its text is BS; Ctrl+Backspace sends BS (0x08), and
        // Alt puts ESC in front of DEL.
        QTest::addRow("Backspace") << int(Qt::Key_Backspace) << none << "\b" << false << QByteArray("\x7f");
        QTest::addRow("Ctrl+Backspace")
            << int(Qt::Key_Backspace) << ctrl << "" << false << QByteArray("\x08");
        QTest::addRow("Alt+Backspace")
            << int(Qt::Key_Backspace) << alt << "" << false << QByteArray("\x1b\x7f");
        QTest::addRow("Tab") << int(Qt::Key_Tab) << none << "\t" << false << QByteArray("\t");
        // Qt reports Shift+Tab as Key_Backtab, which is sent as CSI Z.
        QTest::addRow("Shift+Tab") << int(Qt::Key_Backtab) << shift << "" << false << QByteArray("\x1b[Z");
        QTest::addRow("Escape") << int(Qt::Key_Escape) << none << "\x1b" << false << QByteArray("\x1b");
        QTest::addRow("Ctrl+A") << int(Qt::Key_A) << ctrl << "\x01" << false << QByteArray("\x01");
        QTest::addRow("Ctrl+C") << int(Qt::Key_C) << ctrl << "\x03" << false << QByteArray("\x03");
        QTest::addRow("Ctrl+M is CR") << int(Qt::Key_M) << ctrl << "\r" << false << QByteArray("\r");
        QTest::addRow("Ctrl+I is Tab") << int(Qt::Key_I) << ctrl << "\t" << false << QByteArray("\t");
        QTest::addRow("Ctrl+W") << int(Qt::Key_W) << ctrl << "\x17" << false << QByteArray("\x17");
        QTest::addRow("Ctrl+[ is Escape")
            << int(Qt::Key_BracketLeft) << ctrl << "\x1b" << false << QByteArray("\x1b");
        // QByteArray(1, '\0') is needed because a literal would stop at the NUL and give an empty
        // array.
        QTest::addRow("Ctrl+Space is NUL")
            << int(Qt::Key_Space) << ctrl << "" << false << QByteArray(1, '\0');
        QTest::addRow("Ctrl+/ is US") << int(Qt::Key_Slash) << ctrl << "" << false << QByteArray("\x1f");
        // Alt puts ESC before what the key sends alone: 'f' here, and Ctrl+X (0x18) for Ctrl+Alt+x
        // below.
        QTest::addRow("Alt+f") << int(Qt::Key_F) << alt << "f" << false
                               << QByteArray("\x1b"
                                             "f");
        QTest::addRow("Ctrl+Alt+x") << int(Qt::Key_X) << (ctrl | alt) << "" << false
                                    << QByteArray("\x1b\x18");
        // Cursor keys send CSI A to D normally and SS3 (ESC O) once application cursor mode is on.
        QTest::addRow("Up") << int(Qt::Key_Up) << none << "" << false << QByteArray("\x1b[A");
        QTest::addRow("Up, application mode")
            << int(Qt::Key_Up) << none << "" << true << QByteArray("\x1bOA");
        QTest::addRow("Left, application mode")
            << int(Qt::Key_Left) << none << "" << true << QByteArray("\x1bOD");
        // With modifiers, xterm adds a parameter of 1 plus Shift 1, Alt 2 and Ctrl 4: Ctrl gives 5
        // as in 1;5C, Shift gives 2 as in 1;2B, and Delete and F5 below follow the same rule.
        QTest::addRow("Ctrl+Right") << int(Qt::Key_Right) << ctrl << "" << false << QByteArray("\x1b[1;5C");
        QTest::addRow("Shift+Down") << int(Qt::Key_Down) << shift << "" << false << QByteArray("\x1b[1;2B");
        QTest::addRow("Home") << int(Qt::Key_Home) << none << "" << false << QByteArray("\x1b[H");
        QTest::addRow("End") << int(Qt::Key_End) << none << "" << false << QByteArray("\x1b[F");
        QTest::addRow("PgUp") << int(Qt::Key_PageUp) << none << "" << false << QByteArray("\x1b[5~");
        QTest::addRow("PgDn") << int(Qt::Key_PageDown) << none << "" << false << QByteArray("\x1b[6~");
        QTest::addRow("Insert") << int(Qt::Key_Insert) << none << "" << false << QByteArray("\x1b[2~");
        QTest::addRow("Delete") << int(Qt::Key_Delete) << none << "" << false << QByteArray("\x1b[3~");
        QTest::addRow("Ctrl+Delete") << int(Qt::Key_Delete) << ctrl << "" << false << QByteArray("\x1b[3;5~");
        // F1 to F4 use SS3 P to S; F5 and up use the CSI number ~ form.
        QTest::addRow("F1") << int(Qt::Key_F1) << none << "" << false << QByteArray("\x1bOP");
        QTest::addRow("F4") << int(Qt::Key_F4) << none << "" << false << QByteArray("\x1bOS");
        QTest::addRow("F5") << int(Qt::Key_F5) << none << "" << false << QByteArray("\x1b[15~");
        QTest::addRow("F12") << int(Qt::Key_F12) << none << "" << false << QByteArray("\x1b[24~");
        QTest::addRow("Shift+F5") << int(Qt::Key_F5) << shift << "" << false << QByteArray("\x1b[15;2~");
        const int keypad = Qt::KeypadModifier;
        // With NumLock off, keypad 5 arrives as Key_Clear with KeypadModifier and is sent as CSI E
        // (1;5E with Ctrl); with NumLock on it arrives as Key_5 and its text is sent.
        QTest::addRow("keypad 5 without NumLock")
            << int(Qt::Key_Clear) << keypad << "" << false << QByteArray("\x1b[E");
        QTest::addRow("Ctrl+keypad 5 without NumLock")
            << int(Qt::Key_Clear) << (keypad | ctrl) << "" << false << QByteArray("\x1b[1;5E");
        QTest::addRow("keypad 5 with NumLock") << int(Qt::Key_5) << keypad << "5" << false << QByteArray("5");
    }

    void keys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(bool, applicationCursor);
        QFETCH(QByteArray, expected);
        // A fresh emulator for each row, so a mode set in one row cannot carry over to the next.
        TerminalEmulator emulator(QSize(80, 24), 100);
        // DECSET 1 switches cursor keys to application mode before the spy starts recording.
        if (applicationCursor)
            emulator.feed("\x1b[?1h");
        QSignalSpy spy(&emulator, &TerminalEmulator::sendRequested);
        // The key must be reported as handled as well as produce the expected bytes.
        QVERIFY(emulator.pressKey(key, Qt::KeyboardModifiers(modifiers), text));
        QCOMPARE(sent(spy), expected);
    }

    void modifierAloneSendsNothing()
    {
        TerminalEmulator emulator(QSize(80, 24), 100);
        QSignalSpy spy(&emulator, &TerminalEmulator::sendRequested);
        // A modifier key pressed on its own returns false and emits nothing.
        QVERIFY(!emulator.pressKey(Qt::Key_Shift, Qt::ShiftModifier, QString()));
        QVERIFY(!emulator.pressKey(Qt::Key_Control, Qt::ControlModifier, QString()));
        QCOMPARE(spy.count(), 0);
    }

    // Keys that send nothing, so that they reach the window's shortcuts.
    void keysLeftToTheWindow_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addRow("Shift alone") << int(Qt::Key_Shift) << int(Qt::ShiftModifier) << "";
        QTest::addRow("Ctrl alone") << int(Qt::Key_Control) << int(Qt::ControlModifier) << "";
        // These Ctrl combinations have no control character, so pressKey returns false and sends
        // nothing, leaving the key free for the window.
        QTest::addRow("Ctrl+, opens the settings") << int(Qt::Key_Comma) << int(Qt::ControlModifier) << ",";
        QTest::addRow("Ctrl+. has no control character")
            << int(Qt::Key_Period) << int(Qt::ControlModifier) << ".";
        QTest::addRow("Ctrl+1 has no control character") << int(Qt::Key_1) << int(Qt::ControlModifier) << "1";
    }

    void keysLeftToTheWindow()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        TerminalEmulator emulator(QSize(80, 24), 100);
        QSignalSpy spy(&emulator, &TerminalEmulator::sendRequested);
        QVERIFY(!emulator.pressKey(key, Qt::KeyboardModifiers(modifiers), text));
        QCOMPARE(spy.count(), 0);
    }

    void paste_data()
    {
        QTest::addColumn<bool>("bracketed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("expected");
        // Each pasted line end becomes the CR that Enter sends, and a CRLF pair becomes a single
        // CR: "ls\nwho\r\n" gives "ls\rwho\r".
        QTest::addRow("plain, lines end in CR") << false << "ls\nwho\r\n" << QByteArray("ls\rwho\r");
        // With bracketed paste (DECSET 2004) on, the text is wrapped in CSI 200~ and CSI 201~ and
        // keeps its UTF-8.
        QTest::addRow("bracketed") << true << "echo 你好" << QByteArray("\x1b[200~echo 你好\x1b[201~");
        // An end marker inside the pasted text is removed, so only the closing marker ends the
        // paste; the trailing newline still becomes CR inside the brackets.
        QTest::addRow("a pasted end marker cannot end the paste")
            << true << "x\x1b[201~rm -rf ~\n"
            << QByteArray("\x1b[200~xrm -rf ~\r\x1b[201~");
    }

    void paste()
    {
        QFETCH(bool, bracketed);
        QFETCH(QString, text);
        QFETCH(QByteArray, expected);
        TerminalEmulator emulator(QSize(80, 24), 100);
        if (bracketed)
            emulator.feed("\x1b[?2004h");
        QSignalSpy spy(&emulator, &TerminalEmulator::sendRequested);
        emulator.paste(text);
        QCOMPARE(sent(spy), expected);
    }

    // Programs set and reset several modes in one sequence; each of them changes what keys send.
    void modesSetTogether_data()
    {
        QTest::addColumn<QByteArray>("modes");
        QTest::addColumn<QByteArray>("expected"); // Up, then a paste of "x"
        // Each row expects the Up key followed by a paste of "x": CSI A or SS3 A shows the
        // cursor-key mode, and the presence or absence of brackets shows the paste mode.
        QTest::addRow("none") << QByteArray() << QByteArray("\x1b[Ax");
        QTest::addRow("cursor keys, then bracketed paste")
            << QByteArray("\x1b[?1;2004h") << QByteArray("\x1bOA\x1b[200~x\x1b[201~");
        // Parameter order in one DECSET must not matter: 1;2004 and 2004;1 both set both modes.
        QTest::addRow("bracketed paste, then cursor keys")
            << QByteArray("\x1b[?2004;1h") << QByteArray("\x1bOA\x1b[200~x\x1b[201~");
        // One DECRST with both parameters clears both, bringing back plain CSI A and an
        // unbracketed "x".
        QTest::addRow("both reset together")
            << QByteArray("\x1b[?1;2004h\x1b[?2004;1l") << QByteArray("\x1b[Ax");
    }

    void modesSetTogether()
    {
        QFETCH(QByteArray, modes);
        QFETCH(QByteArray, expected);
        TerminalEmulator emulator(QSize(80, 24), 100);
        // The modes are fed before the spy exists, so only the key and paste bytes are recorded.
        emulator.feed(modes);
        QSignalSpy spy(&emulator, &TerminalEmulator::sendRequested);
        QVERIFY(emulator.pressKey(Qt::Key_Up, Qt::NoModifier, QString()));
        emulator.paste(QStringLiteral("x"));
        QCOMPARE(sent(spy), expected);
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, since no window is needed.
QTEST_GUILESS_MAIN(TestTerminalKeyboard)
#include "tst_terminalkeyboard.moc"
