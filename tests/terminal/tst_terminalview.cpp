/*
 * Runs TerminalView in an offscreen QQuickWindow and drives it with real Qt events: key clicks,
 * mouse presses and drags, wheel, hover, focus, input-method and ShortcutOverride events. init
 * builds a fresh environment, window and 13 px view sized to 80 by 24 cells for each test, and
 * cleanup resets the window and then the environment. Bytes meant for the program are collected
 * from sendRequested. Rendering tests wait until the window is exposed and no repaint is pending,
 * then grab and save the image and compare chosen pixels with TerminalTheme colours.
 */
#include "TestEnvironment.h"
#include "terminal/TerminalTheme.h"
#include "terminal/TerminalView.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>

// Imports the statically linked QML module, so "import Tidewick" in createdFromQml resolves.
Q_IMPORT_QML_PLUGIN(TidewickPlugin)

// The view on a real (offscreen) window: size in cells, keys, input methods, selection, scrollback,
// and how it looks.
class TestTerminalView : public QObject {
    Q_OBJECT

private:
    // Created in init and reset in cleanup, so each test starts from a new environment and window.
    std::unique_ptr<TestEnvironment> m_environment;
    std::unique_ptr<QQuickWindow> m_window;
    // Parented to the window's content item rather than held by a smart pointer;
    // findBarIsInTheAccessibilityTree deletes it and creates a replacement.
    TerminalView *m_view = nullptr;

    // The window sized to hold exactly `columns` by `rows` cells.
    void resizeToCells(int columns, int rows)
    {
        const QSizeF cell = m_view->cellSize();
        // Half a pixel is added so that dividing the size by the cell size cannot fall just short
        // of the count through rounding; with 7.8 px cells, 80 columns give 624.5 px, which holds
        // 80 whole cells and not 81.
        m_view->setSize(QSizeF(columns * cell.width() + 0.5, rows * cell.height() + 0.5));
        // The window is resized to match, so grabs show exactly the view.
        m_window->resize(m_view->size().toSize());
    }

    QPointF cellCentre(int column, int row) const
    {
        const QSizeF cell = m_view->cellSize();
        // Column 2 of row 1 is at 2.5 and 1.5 cell sizes, so mouse events land well inside the
        // cell.
        return {(column + 0.5) * cell.width(), (row + 0.5) * cell.height()};
    }

    QString renderPath(const QString &name) const
    {
        // Images go to the folder named by TIDEWICK_RENDER_DIR, or to the working directory when
        // it is unset; the folder is created if missing.
        const QString folder = qEnvironmentVariable("TIDEWICK_RENDER_DIR", QDir::currentPath());
        QDir().mkpath(folder);
        return QDir(folder).filePath(name);
    }

    QImage render(const QString &name)
    {
        m_window->show();
        // An empty image is returned if the window is never exposed or a repaint stays pending;
        // callers check isNull.
        if (!QTest::qWaitForWindowExposed(m_window.get()))
            return {};
        // Waiting until no repaint is pending makes the grab show the output that was just fed,
        // rather than an earlier frame.
        if (!QTest::qWaitFor([this] { return !m_view->isRepaintPending(); }))
            return {};
        const QImage image = m_window->grabWindow();
        // The image is saved for inspection; whether the save succeeds is not checked.
        image.save(renderPath(name));
        return image;
    }

    // Joins the first argument of every recorded sendRequested emission, in order.
    static QByteArray sent(QSignalSpy &spy)
    {
        QByteArray bytes;
        for (const QList<QVariant> &arguments : spy)
            bytes += arguments.first().toByteArray();
        return bytes;
    }

private slots:
    void init()
    {
        m_environment = std::make_unique<TestEnvironment>();
        m_window = std::make_unique<QQuickWindow>();
        m_view = new TerminalView(m_window->contentItem());
        // A fixed font size keeps the cell size, and with it every cell coordinate below, the same
        // for each test.
        m_view->setFontSize(13);
        resizeToCells(80, 24);
        // Confirms that resizeToCells gives exactly 80 by 24 before any test relies on it.
        QCOMPARE(m_view->sizeInCells(), QSize(80, 24));
    }

    void cleanup()
    {
        // The window is reset before the environment, the reverse of the order init creates them
        // in.
        m_window.reset();
        m_environment.reset();
    }

    void createdFromQml()
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        // The QML sets fontSize and a 400 by 300 size; the checks below show the property reaches
        // the C++ object and the size yields more than 20 columns.
        component.setData("import Tidewick\nTerminalView { fontSize: 15; width: "
                          "400; height: 300 }",
                          QUrl());
        std::unique_ptr<QObject> object(component.create());
        // On failure, the component's error text is printed.
        QVERIFY2(object, qPrintable(component.errorString()));
        auto *view = qobject_cast<TerminalView *>(object.get());
        QVERIFY(view);
        QCOMPARE(view->fontSize(), 15.0);
        // Read through the TerminalSurface base, the size in cells must agree with the view's own
        // columns and rows.
        const TerminalSurface *surface = view;
        QCOMPARE(surface->sizeInCells(), QSize(view->columns(), view->rows()));
        QVERIFY(view->columns() > 20);
    }

    void sizeChangesAreReportedOnce()
    {
        QSignalSpy reported(m_view, &TerminalView::terminalSizeChanged);
        const QSizeF cell = m_view->cellSize();
        // A width 0.3 of a cell larger still holds 80 whole columns, so no change is reported.
        m_view->setWidth(m_view->width() + cell.width() * 0.3); // still 80 columns
        QCOMPARE(reported.count(), 0);
        resizeToCells(100, 24);
        resizeToCells(100, 30);
        // Two real changes give two reports, each carrying columns and then rows.
        QCOMPARE(reported.count(), 2);
        QCOMPARE(reported.at(0), (QList<QVariant>{100, 24}));
        QCOMPARE(reported.at(1), (QList<QVariant>{100, 30}));
        QCOMPARE(m_view->sizeInCells(), QSize(100, 30));
        // A 1 by 1 pixel view still reports one column and one row, not zero.
        m_view->setSize(QSizeF(1, 1));
        QCOMPARE(m_view->sizeInCells(), QSize(1, 1));
    }

    void fontSizeChangesKeepTheScreen()
    {
        m_view->feed("$ echo 你好\r\n你好\r\n$ ");
        QSignalSpy reported(m_view, &TerminalView::terminalSizeChanged);
        const QSizeF before = m_view->cellSize();
        // A larger font widens the cell, so the same window holds fewer than 80 columns; the
        // single report and the kept lines show that the screen was resized, not reset.
        m_view->setFontSize(20);
        QVERIFY(m_view->cellSize().width() > before.width());
        QCOMPARE(reported.count(), 1);
        QVERIFY(m_view->columns() < 80);
        QVERIFY(m_view->activeBufferText().startsWith("$ echo 你好\n你好\n$"));
    }

    void keysReachTheProgram()
    {
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // Key clicks go to the item with active focus, so the view needs it before they are sent.
        m_view->forceActiveFocus();
        QSignalSpy spy(m_view, &TerminalView::sendRequested);
        QTest::keyClick(m_window.get(), Qt::Key_W, Qt::ControlModifier);
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QTest::keyClick(m_window.get(), Qt::Key_L);
        QTest::keyClick(m_window.get(), Qt::Key_Tab);
        // Ctrl+W gives 0x17, Escape gives ESC, L gives the lowercase letter and Tab gives a tab;
        // Tab is sent instead of moving focus, which the last check confirms.
        QCOMPARE(sent(spy), QByteArray("\x17\x1bl\t"));
        QVERIFY(m_view->hasActiveFocus());
    }

    void shortcutsOfTheTerminal_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("terminalTakesIt");
        QTest::addRow("Ctrl+W deletes a word") << int(Qt::Key_W) << int(Qt::ControlModifier) << true;
        QTest::addRow("Ctrl+K kills a line") << int(Qt::Key_K) << int(Qt::ControlModifier) << true;
        QTest::addRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier) << true;
        QTest::addRow("Ctrl+Shift+W closes the pane")
            << int(Qt::Key_W) << int(Qt::ControlModifier | Qt::ShiftModifier) << false;
        // Ctrl+Shift+C is kept by the view for copying; copyAndPasteWithCtrlShift checks the
        // clipboard result.
        QTest::addRow("Ctrl+Shift+C copies in the terminal")
            << int(Qt::Key_C) << int(Qt::ControlModifier | Qt::ShiftModifier) << true;
        QTest::addRow("Ctrl+Shift+K opens the palette")
            << int(Qt::Key_K) << int(Qt::ControlModifier | Qt::ShiftModifier) << false;
        QTest::addRow("Ctrl+Shift+N adds a server")
            << int(Qt::Key_N) << int(Qt::ControlModifier | Qt::ShiftModifier) << false;
        QTest::addRow("Ctrl+N goes to the shell") << int(Qt::Key_N) << int(Qt::ControlModifier) << true;
        QTest::addRow("Ctrl+, opens the settings") << int(Qt::Key_Comma) << int(Qt::ControlModifier) << false;
    }

    void shortcutsOfTheTerminal()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, terminalTakesIt);
        // Qt sends ShortcutOverride before matching shortcuts; accepting it keeps the key for the
        // view, while ignoring it lets a window shortcut run.
        QKeyEvent override(QEvent::ShortcutOverride, key, Qt::KeyboardModifiers(modifiers));
        // Starts out ignored, so isAccepted reflects only what the view did with the event.
        override.ignore();
        QCoreApplication::sendEvent(m_view, &override);
        QCOMPARE(override.isAccepted(), terminalTakesIt);
    }

    void copyAndPasteWithCtrlShift()
    {
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_view->forceActiveFocus();
        m_view->feed("hello 世界");
        // "hello " fills columns 0 to 5 and 世 spans columns 6 and 7, so dragging across those two
        // cells selects just that character.
        QTest::mousePress(m_window.get(), Qt::LeftButton, {}, cellCentre(6, 0).toPoint());
        QTest::mouseMove(m_window.get(), cellCentre(7, 0).toPoint());
        QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, cellCentre(7, 0).toPoint());
        QCOMPARE(m_view->selectedText(), QStringLiteral("世"));

        QTest::keyClick(m_window.get(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("世"));

        // Bracketed paste is on, so Ctrl+Shift+V must send the clipboard text inside the paste
        // markers.
        m_view->feed("\x1b[?2004h");
        QGuiApplication::clipboard()->setText(QStringLiteral("ls -l"));
        QSignalSpy spy(m_view, &TerminalView::sendRequested);
        QTest::keyClick(m_window.get(), Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(sent(spy), QByteArray("\x1b[200~ls -l\x1b[201~"));
    }

    void doubleClickSelectsAWord()
    {
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_view->feed("cat 配置文件.conf now");
        // A double click at column 6, inside the wide characters after "cat ", selects through
        // ".conf" up to the next blank.
        QTest::mouseDClick(m_window.get(), Qt::LeftButton, {}, cellCentre(6, 0).toPoint());
        QCOMPARE(m_view->selectedText(), QStringLiteral("配置文件.conf"));
        // Erased and written over: nothing is left selected to copy.
        m_view->feed("\x1b[H\x1b[2Jecho one two three");
        QCOMPARE(m_view->selectedText(), QString());
    }

    void inputMethodComposesAtTheCursor()
    {
        // After "$ ab" the cursor is at column 4 of row 0, and the input method's cursor rectangle
        // must be exactly that cell.
        m_view->feed("$ ab");
        const QSizeF cell = m_view->cellSize();
        QCOMPARE(m_view->inputMethodQuery(Qt::ImCursorRectangle).toRectF(),
                 QRectF(4 * cell.width(), 0, cell.width(), cell.height()));
        QVERIFY(m_view->flags() & QQuickItem::ItemAcceptsInputMethod);

        QSignalSpy spy(m_view, &TerminalView::sendRequested);
        // Pre-edit text is only drawn, never sent; the render checks that it can be painted.
        QInputMethodEvent preedit(QStringLiteral("zhong'wen"), {});
        QCoreApplication::sendEvent(m_view, &preedit);
        QCOMPARE(spy.count(), 0);
        const QImage composing = render(QStringLiteral("terminal-preedit.png"));
        QVERIFY(!composing.isNull());

        QInputMethodEvent commit;
        // The committed text is sent to the program as UTF-8.
        commit.setCommitString(QStringLiteral("中文"));
        QCoreApplication::sendEvent(m_view, &commit);
        QCOMPARE(sent(spy), QByteArray("中文"));
    }

    void scrollbackFollowsWheelAndKeysAndReturnsOnOutput()
    {
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_view->forceActiveFocus();
        // 100 lines each ending in CRLF leave the cursor on a 101st line; with 24 rows, that puts
        // 100 - 23 = 77 lines in the scrollback.
        for (int i = 0; i < 100; ++i)
            m_view->feed("line " + QByteArray::number(i) + "\r\n");
        QCOMPARE(m_view->emulator().scrollbackSize(), 100 - 23);

        // An angle delta of 120 is one wheel notch, which scrolls three lines back into the
        // scrollback.
        QWheelEvent wheel(cellCentre(1, 1), m_window->mapToGlobal(cellCentre(1, 1)), {}, QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(m_view, &wheel);
        QCOMPARE(m_view->scrollOffset(), 3);
        // Shift+PageUp scrolls one screen less a line (23 of 24 rows), giving 3 + 23 = 26;
        // Shift+PageDown goes back by the same amount.
        QTest::keyClick(m_window.get(), Qt::Key_PageUp, Qt::ShiftModifier);
        QCOMPARE(m_view->scrollOffset(), 3 + 23);
        QTest::keyClick(m_window.get(), Qt::Key_PageDown, Qt::ShiftModifier);
        QCOMPARE(m_view->scrollOffset(), 3);

        // New output returns the view to the bottom.
        m_view->feed("more\r\n");
        QCOMPARE(m_view->scrollOffset(), 0);

        // `clear` empties the scrollback: neither the wheel nor find reaches the old lines.
        QCoreApplication::sendEvent(m_view, &wheel);
        QCOMPARE(m_view->scrollOffset(), 3);
        // ED 2 clears the screen and ED 3 the scrollback, so afterwards the wheel has nothing to
        // scroll and find has no old lines to match.
        m_view->feed("\x1b[H\x1b[2J\x1b[3J$ ");
        QCOMPARE(m_view->scrollOffset(), 0);
        QCoreApplication::sendEvent(m_view, &wheel);
        QCOMPARE(m_view->scrollOffset(), 0);
        // Ctrl+Shift+F opens find, and the letters typed next go into its query.
        QTest::keyClick(m_window.get(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        for (char c : QByteArray("line"))
            QTest::keyClick(m_window.get(), c);
        QVERIFY(m_view->find().matches().empty());
    }

    void wheelOnTheAlternateScreenSendsArrows()
    {
        // DECSET 1049 enters the alternate screen and DECSET 1 turns on application cursor keys,
        // so arrows come as SS3.
        m_view->feed("\x1b[?1049h\x1b[?1h");
        QSignalSpy spy(m_view, &TerminalView::sendRequested);
        // A negative delta is one notch downwards: three Down arrows (ESC O B) are sent in place
        // of three scrollback lines, and the view does not scroll.
        QWheelEvent wheel(cellCentre(1, 1), cellCentre(1, 1), {}, QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(m_view, &wheel);
        QCOMPARE(sent(spy), QByteArray("\x1bOB\x1bOB\x1bOB"));
        QCOMPARE(m_view->scrollOffset(), 0);
    }

    void mouseReportsAsXtermSendsThem_data()
    {
        QTest::addColumn<QByteArray>("modes");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("column");
        QTest::addColumn<QByteArray>("bytes");
        // Without a mouse mode, a click sends nothing.
        QTest::addRow("no mouse mode: nothing") << QByteArray() << "click" << 2 << QByteArray();
        // The legacy encoding adds 32 to the button code and 33 to the 0-based column and row: a
        // press at column 2, row 1 is space, '#', '"'; the release uses button code 3, so it
        // starts with '#'.
        QTest::addRow("1000 click") << QByteArray("\x1b[?1000h") << "click" << 2
                                    << QByteArray("\x1b[M #\"\x1b[M##\"");
        // SGR 1006 writes the numbers in decimal and 1-based (column 3, row 2), ending a press
        // with M and a release with m.
        QTest::addRow("1000 with SGR 1006")
            << QByteArray("\x1b[?1000h\x1b[?1006h") << "click" << 2 << QByteArray("\x1b[<0;3;2M\x1b[<0;3;2m");
        QTest::addRow("right button") << QByteArray("\x1b[?1000h\x1b[?1006h") << "right-click" << 2
                                      << QByteArray("\x1b[<2;3;2M\x1b[<2;3;2m");
        // Mode 1000 reports only press and release, so a drag appears as a press at column 3 and a
        // release at column 5.
        QTest::addRow("1000 reports no drag")
            << QByteArray("\x1b[?1000h\x1b[?1006h") << "drag" << 2 << QByteArray("\x1b[<0;3;2M\x1b[<0;5;2m");
        // Mode 1002 adds motion while a button is held, with 32 added to the button code.
        QTest::addRow("1002 drag") << QByteArray("\x1b[?1002h\x1b[?1006h") << "drag" << 2
                                   << QByteArray("\x1b[<0;3;2M\x1b[<32;5;2M\x1b[<0;5;2m");
        QTest::addRow("1002 reports no bare motion")
            << QByteArray("\x1b[?1002h\x1b[?1006h") << "hover" << 2 << QByteArray();
        // Mode 1003 reports motion with no button held: 32 for motion plus 3 for no button gives
        // 35.
        QTest::addRow("1003 motion without a button")
            << QByteArray("\x1b[?1003h\x1b[?1006h") << "hover" << 2 << QByteArray("\x1b[<35;3;2M");
        // Column 120 plus 33 is 153, which no longer fits one byte, so mode 1005 writes it as two
        // UTF-8 bytes; the row still fits in one.
        QTest::addRow("1005 encodes far columns in UTF-8")
            << QByteArray("\x1b[?1000h\x1b[?1005h") << "click" << 120
            << QByteArray("\x1b[M \xc2\x99\"\x1b[M#\xc2\x99\"");
        // Wheel up is button code 64 and is sent as a press only.
        QTest::addRow("wheel") << QByteArray("\x1b[?1000h\x1b[?1006h") << "wheel" << 2
                               << QByteArray("\x1b[<64;3;2M");
        // Holding Shift skips reporting: nothing is sent, and the drag selects text instead.
        QTest::addRow("Shift+click selects here instead")
            << QByteArray("\x1b[?1000h\x1b[?1006h") << "shift-drag" << 2 << QByteArray();
        QTest::addRow("reports end with the mode")
            << QByteArray("\x1b[?1000h\x1b[?1000l") << "click" << 2 << QByteArray();
        // The order of 1006 and 1000 within one DECSET must not matter, whether they are set or
        // reset.
        QTest::addRow("ncurses sets both modes in one sequence")
            << QByteArray("\x1b[?1006;1000h") << "click" << 2 << QByteArray("\x1b[<0;3;2M\x1b[<0;3;2m");
        QTest::addRow("both modes in one sequence, reporting first")
            << QByteArray("\x1b[?1000;1006h") << "click" << 2 << QByteArray("\x1b[<0;3;2M\x1b[<0;3;2m");
        QTest::addRow("both modes reset in one sequence")
            << QByteArray("\x1b[?1006;1000h\x1b[?1006;1000l") << "click" << 2 << QByteArray();
        QTest::addRow("drag mode after another mode") << QByteArray("\x1b[?1006;1002h") << "drag" << 2
                                                      << QByteArray("\x1b[<0;3;2M\x1b[<32;5;2M\x1b[<0;5;2m");
    }

    void mouseReportsAsXtermSendsThem()
    {
        QFETCH(QByteArray, modes);
        QFETCH(QString, action);
        QFETCH(int, column);
        QFETCH(QByteArray, bytes);
        // 150 columns keep column 120 of the 1005 row on screen.
        resizeToCells(150, 10);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // The text lands on row 1, the row every action uses; the mode sequences follow it in the
        // same feed.
        m_view->feed("\r\nsome text to select" + modes);
        QSignalSpy spy(m_view, &TerminalView::sendRequested);
        // Actions start at the centre of the given column on row 1, and drags end two columns
        // further right.
        const QPoint at = cellCentre(column, 1).toPoint();
        const QPoint to = cellCentre(column + 2, 1).toPoint();
        const Qt::KeyboardModifiers shift = action == "shift-drag" ? Qt::ShiftModifier : Qt::NoModifier;
        if (action == "click" || action == "right-click") {
            const Qt::MouseButton button = action == "click" ? Qt::LeftButton : Qt::RightButton;
            QTest::mousePress(m_window.get(), button, {}, at);
            QTest::mouseRelease(m_window.get(), button, {}, at);
        } else if (action == "drag" || action == "shift-drag") {
            QTest::mousePress(m_window.get(), Qt::LeftButton, shift, at);
            QTest::mouseMove(m_window.get(), to);
            QTest::mouseRelease(m_window.get(), Qt::LeftButton, shift, to);
        } else if (action == "hover") {
            // The hover event goes straight to the view, with the previous position set to cell
            // (0, 0).
            QHoverEvent hover(QEvent::HoverMove, at, at, cellCentre(0, 0));
            QCoreApplication::sendEvent(m_view, &hover);
        } else if (action == "wheel") {
            QWheelEvent wheel(at, m_window->mapToGlobal(at), {}, QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(m_view, &wheel);
        }
        QCOMPARE(sent(spy), bytes);
        // The Shift drag from column 2 to column 4 over "some text" selects "me".
        if (action == "shift-drag")
            QCOMPARE(m_view->selectedText(), QStringLiteral("me"));
    }

    void focusIsReportedWhenAsked()
    {
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_view->feed("\x1b[?1004h");
        QSignalSpy spy(m_view, &TerminalView::sendRequested);
        m_view->forceActiveFocus();
        QVERIFY(m_view->hasActiveFocus());
        m_view->setFocus(false);
        QCOMPARE(sent(spy), QByteArray("\x1b[I\x1b[O"));
    }

    // Small deltas of touchpads and high-resolution wheels add up: a third of a notch is a line of
    // the scrollback, a notch is a step for full-screen programs.
    void wheelDeltasAddUp_data()
    {
        QTest::addColumn<QList<int>>("deltas");
        QTest::addColumn<bool>("alternateScreen");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QByteArray>("bytes");
        // The scrollback moves one line per 40 units, a third of a notch: 4 × 30 = 120 gives 3
        // lines, 15 + 15 = 30 gives none, and 4 × 60 = 240 gives 6.
        QTest::addRow("a notch") << QList<int>{120} << false << 3 << QByteArray();
        QTest::addRow("touchpad deltas") << QList<int>{30, 30, 30, 30} << false << 3 << QByteArray();
        QTest::addRow("less than a line") << QList<int>{15, 15} << false << 0 << QByteArray();
        QTest::addRow("high-resolution wheel") << QList<int>{60, 60, 60, 60} << false << 6 << QByteArray();
        // A delta in the other direction discards what had built up, so 30, -30, 30 leaves only
        // 30, short of a line.
        QTest::addRow("turning back starts afresh") << QList<int>{30, -30, 30} << false << 0 << QByteArray();
        // On the alternate screen only whole notches count: 3 × 40 = 120 is one notch, sent as
        // three Up arrows in normal cursor mode, while 2 × 40 = 80 sends nothing.
        QTest::addRow("full screen: a notch in small deltas")
            << QList<int>{40, 40, 40} << true << 0 << QByteArray("\x1b[A\x1b[A\x1b[A");
        QTest::addRow("full screen: less than a notch") << QList<int>{40, 40} << true << 0 << QByteArray();
    }

    void wheelDeltasAddUp()
    {
        QFETCH(QList<int>, deltas);
        QFETCH(bool, alternateScreen);
        QFETCH(int, offset);
        QFETCH(QByteArray, bytes);
        // Fills the scrollback so there is room to scroll.
        for (int i = 0; i < 100; ++i)
            m_view->feed("line " + QByteArray::number(i) + "\r\n");
        if (alternateScreen)
            m_view->feed("\x1b[?1049h");
        QSignalSpy spy(m_view, &TerminalView::sendRequested);
        for (int delta : deltas) {
            // Qt::ScrollUpdate marks each delta as part of one ongoing gesture, as touchpads send
            // them.
            QWheelEvent wheel(cellCentre(1, 1), cellCentre(1, 1), {}, QPoint(0, delta), Qt::NoButton,
                              Qt::NoModifier, Qt::ScrollUpdate, false);
            QCoreApplication::sendEvent(m_view, &wheel);
        }
        QCOMPARE(m_view->scrollOffset(), offset);
        QCOMPARE(sent(spy), bytes);
    }

    void bellIsReportedOncePerBel()
    {
        QSignalSpy bell(m_view, &TerminalView::bellRung);
        // Two BEL bytes in one feed must give two bellRung signals.
        m_view->feed("a\x07"
                     "b\x07");
        QCOMPARE(bell.count(), 2);
    }

    // The find bar is painted by the view; screen readers still find its field and result.
    void findBarIsInTheAccessibilityTree()
    {
        // In the application the views come from QML, which has Qt Quick's types (Accessible
        // among them) registered.
        QQmlEngine engine;
        QQmlComponent quick(&engine);
        quick.setData("import QtQuick\nItem {}", QUrl());
        std::unique_ptr<QObject> item(quick.create());
        QVERIFY(item);
        // The view is replaced by one built after Qt Quick's types have been registered above.
        delete m_view;
        m_view = new TerminalView(m_window->contentItem());
        resizeToCells(80, 24);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_view->forceActiveFocus();
        m_view->feed("ok\r\nok\r\n");
        // Walks the accessibility tree from the window, skipping invisible nodes, and lists each
        // editable or static text as name=value in tree order.
        const auto shown = [this] {
            QStringList items;
            std::function<void(QAccessibleInterface *)> visit = [&](QAccessibleInterface *node) {
                for (int i = 0; i < node->childCount(); ++i) {
                    QAccessibleInterface *child = node->child(i);
                    if (!child || child->state().invisible)
                        continue;
                    if (child->role() == QAccessible::EditableText ||
                        child->role() == QAccessible::StaticText)
                        items += child->text(QAccessible::Name) + u'=' + child->text(QAccessible::Value);
                    visit(child);
                }
            };
            visit(QAccessible::queryAccessibleInterface(m_window.get()));
            return items;
        };
        // With find closed, no text is exposed; opening it adds the field, typing fills its value,
        // and once there is a query a match count or a no-result label follows.
        QCOMPARE(shown(), QStringList());
        QTest::keyClick(m_window.get(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(shown(), QStringList{QStringLiteral("查找=")});
        QTest::keyClick(m_window.get(), Qt::Key_O);
        QTest::keyClick(m_window.get(), Qt::Key_K);
        QCOMPARE(shown(), (QStringList{QStringLiteral("查找=ok"), QStringLiteral("2/2=")}));
        QTest::keyClick(m_window.get(), Qt::Key_X);
        QCOMPARE(shown(), (QStringList{QStringLiteral("查找=okx"), QStringLiteral("无结果=")}));
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QCOMPARE(shown(), QStringList());
    }

    // The block cursor in the text's colour stays visible when DECSCNM swaps the default colours.
    void cursorShowsOnTheReversedScreen()
    {
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_view->forceActiveFocus();
        QVERIFY(m_view->hasActiveFocus());
        // DECSCNM (DECSET 5) swaps the default foreground and background.
        m_view->feed("\x1b[?5h");
        const QImage image = render(QStringLiteral("terminal-reverse-screen.png"));
        QVERIFY(!image.isNull());
        const QSizeF cell = m_view->cellSize();
        const qreal scale = image.devicePixelRatio();
        // The cursor sits at cell (0, 0); the image is in device pixels, so logical positions are
        // scaled by its device pixel ratio.
        const QColor cursor = image.pixel((cellCentre(0, 0) * scale).toPoint());
        const QColor empty =
            image.pixel(QPointF(cell.width() * 10.5 * scale, cell.height() * 5.5 * scale).toPoint());
        // An empty cell now shows the theme's foreground and the block cursor shows the
        // background, so the cursor stands out.
        QCOMPARE(empty.rgb(), TerminalTheme::viewForeground().rgb());
        QCOMPARE(cursor.rgb(), TerminalTheme::viewBackground().rgb());
    }

    void findInTheScrollback()
    {
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_view->forceActiveFocus();
        for (int i = 0; i < 60; ++i)
            m_view->feed(i % 20 == 5 ? "deploy ERROR at step " + QByteArray::number(i) + "\r\n" : "ok\r\n");
        QSignalSpy spy(m_view, &TerminalView::sendRequested);
        QTest::keyClick(m_window.get(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(m_view->find().isOpen());
        for (char c : QByteArray("error"))
            QTest::keyClick(m_window.get(), c);
        QCOMPARE(spy.count(), 0); // typed into the find bar, not the program
        // The query is lowercase while the lines say ERROR, so three matches mean the search
        // ignores case.
        QCOMPARE(m_view->find().matches().size(), size_t(3));
        // The newest match first; Enter goes up to older ones, Shift+Enter back down.
        QCOMPARE(m_view->find().current(), 2);
        QTest::keyClick(m_window.get(), Qt::Key_Return);
        QCOMPARE(m_view->find().current(), 1);
        // After moving to the older match, its line must lie on screen: at or below the top
        // visible line, scrollbackSize - scrollOffset, and less than that plus the row count.
        const int line = m_view->find().matches()[1].first.line;
        QVERIFY(line >= m_view->emulator().scrollbackSize() - m_view->scrollOffset());
        QVERIFY(line < m_view->emulator().scrollbackSize() - m_view->scrollOffset() + m_view->rows());
        QVERIFY(m_view->scrollOffset() > 0);
        const QImage image = render(QStringLiteral("terminal-find.png"));
        QVERIFY(!image.isNull());
        QTest::keyClick(m_window.get(), Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(m_view->find().current(), 2);
        // Backspace edits the query instead of reaching the program.
        QTest::keyClick(m_window.get(), Qt::Key_Backspace);
        QCOMPARE(m_view->find().query(), QStringLiteral("erro"));
        // The first Escape closes find and clears its matches; only the second reaches the program
        // as ESC.
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QVERIFY(!m_view->find().isOpen());
        QVERIFY(m_view->find().matches().empty());
        QCOMPARE(spy.count(), 0);
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QCOMPARE(sent(spy), QByteArray("\x1b"));
    }

    void rendersColouredListing()
    {
        resizeToCells(60, 8);
        // Each colour is set and reset with SGR; "danger" is black on red (30;41).
        m_view->feed("$ ls --color\r\n"
                     "\x1b[1;34mbin\x1b[0m  \x1b[1;32mbuild.sh\x1b[0m  "
                     "\x1b[1;36mlink\x1b[0m  README.md  "
                     "\x1b[30;41mdanger\x1b[0m\r\n"
                     "\x1b[2mdim\x1b[0m \x1b[3mitalic\x1b[0m \x1b[4munder\x1b[0m "
                     "\x1b[9mstrike\x1b[0m "
                     "\x1b[7mreverse\x1b[0m \x1b[38;5;208m256\x1b[0m "
                     "\x1b[38;2;255;105;180mtruecolor\x1b[0m\r\n"
                     "\x1b[33m提示：\x1b[0m目标端口未开放\r\n"
                     "\x1b[2m[连接已结束]\x1b[0m\r\n$ ");
        const QImage image = render(QStringLiteral("terminal-ls.png"));
        QVERIFY(!image.isNull());
        // The cell of "danger" has the palette's red behind it, the empty area the theme's background.
        const QSizeF cell = m_view->cellSize();
        const qreal scale = image.devicePixelRatio();
        // "danger" starts at column 32, after "bin", "build.sh", "link" and "README.md" with two
        // blanks after each, so column 34 is inside it; the point is two pixels below the top of
        // row 1.
        const QPointF dangerCell((34 + 0.5) * cell.width(), 1 * cell.height() + 2);
        QCOMPARE(image.pixel((dangerCell * scale).toPoint()), TerminalTheme::ansiPalette()[1].rgb());
        // Column 50 of row 7 lies past the last line of output, so it shows the plain background.
        QCOMPARE(image.pixel(QPointF(cell.width() * 50 * scale, cell.height() * 7 * scale).toPoint()),
                 TerminalTheme::viewBackground().rgb());
    }

    void rendersFullScreenProgram()
    {
        resizeToCells(50, 10);
        // The alternate screen is entered after "$ top"; leaving it must bring back the main
        // screen with that line intact.
        m_view->feed("$ top\r\n\x1b[?1049h\x1b[H\x1b[2J"
                     "\x1b[44;97m  PID USER   %CPU COMMAND                         "
                     "\x1b[0m\r\n"
                     "    1 root    0.3 systemd\r\n"
                     "  812 ops    \x1b[31m97.5\x1b[0m \x1b[1mpostgres\x1b[0m\r\n"
                     "┌────────────┐\r\n│ 内存 ▇▇▇▁▁ │\r\n└────────────┘"
                     "\x1b[10;1H\x1b[7m q 退出 \x1b[0m");
        const QImage alternate = render(QStringLiteral("terminal-alternate-screen.png"));
        QVERIFY(!alternate.isNull());
        QVERIFY(m_view->emulator().alternateScreen());
        m_view->feed("\x1b[?1049l");
        QVERIFY(m_view->activeBufferText().startsWith("$ top\n"));
    }

    void rendersColourBars()
    {
        resizeToCells(72, 12);
        QByteArray output = "256 colours:\r\n";
        for (int i = 0; i < 256; ++i) {
            output += "\x1b[48;5;" + QByteArray::number(i) + "m  ";
            if (i == 15 || (i > 15 && i < 232 && (i - 15) % 36 == 0) || i == 255)
                output += "\x1b[0m\r\n";
        }
        output += "\x1b[0m\r\ntrue colour: ";
        for (int i = 0; i < 48; ++i)
            output += "\x1b[48;2;" + QByteArray::number(i * 255 / 47) + ";" +
                      QByteArray::number(255 - i * 5) + ";128m ";
        output += "\x1b[0m";
        m_view->feed(output);
        const QImage image = render(QStringLiteral("terminal-256-colours.png"));
        QVERIFY(!image.isNull());
        // Index 67 of the cube: xterm's 5F87AF.
        const QSizeF cell = m_view->cellSize();
        const qreal scale = image.devicePixelRatio();
        const QPointF colour67(((67 - 52) * 2 + 1) * cell.width(), 3.5 * cell.height());
        // Index 67 − 16 = 51 = 1 × 36 + 2 × 6 + 3 in the 6×6×6 cube, whose levels 1, 2 and 3 are
        // 0x5F, 0x87 and 0xAF.
        QCOMPARE(QColor(image.pixel((colour67 * scale).toPoint())), QColor(0x5F87AF));
    }

    void rendersBoldColours()
    {
        resizeToCells(72, 6);
        QByteArray output;
        // One line of the eight colours plain, one in bold, then a line of reverse, double
        // underline, hidden and the colon-form underline styles.
        for (int bold = 0; bold < 2; ++bold) {
            for (int i = 0; i < 8; ++i)
                output += "\x1b[" + QByteArray(bold ? "1;" : "") + QByteArray::number(30 + i) + "m colour" +
                          QByteArray::number(i) + "\x1b[0m";
            output += "\r\n";
        }
        output += "\x1b[7mreverse\x1b[0m \x1b[21mdouble\x1b[0m "
                  "\x1b[8mhidden\x1b[0m|\x1b[4:3mcurly\x1b[0m \x1b[4:4mdotted\x1b[0m \x1b[4:5mdashed\x1b[0m "
                  "\x1b[4:2mdouble\x1b[0m\r\n";
        m_view->feed(output);
        const QImage image = render(QStringLiteral("terminal-bold-colours.png"));
        QVERIFY(!image.isNull());
    }

    void rendersMarksAndEmoji()
    {
        m_view->setFontSize(16);
        resizeToCells(40, 6);
        // The first line must come back byte for byte in activeBufferText, combining marks
        // included, as checked after the render.
        m_view->feed("cafe\xcc\x81 n\xcc\x83 a\xcc\x88 s\xcc\xb6t\xcc\xb6 "
                     "\xd7\xa9\xd7\x81\xd6\xb8\xd7\x9c\xd7\x95\xd6\xb9\xd7\x9d|\r\n"
                     "|\xf0\x9f\x98\x80|\xf0\x9f\x9a\x80|\xf0\x9f\x87\xa9\xf0\x9f\x87\xaa|"
                     "\xe2\x9d\xa4\xef\xb8\x8f|\xe4\xb8\xad|\r\n"
                     "a\xcc\x81\xcc\x82 e\xcc\x88\xcc\x81 o\xcc\x83\xcc\x84 u\xcc\xa3\xcc\x82 "
                     "x\xcc\x81\xcc\x80\xcc\x82|\r\n");
        const QImage image = render(QStringLiteral("terminal-marks-emoji.png"));
        QVERIFY(!image.isNull());
        QCOMPARE(m_view->activeBufferText().split('\n').first(),
                 QByteArray("cafe\xcc\x81 n\xcc\x83 a\xcc\x88 s\xcc\xb6t\xcc\xb6 "
                            "\xd7\xa9\xd7\x81\xd6\xb8\xd7\x9c\xd7\x95\xd6\xb9\xd7\x9d|"));
    }

    // Lines of boxes join across cells and rows, single and double, at any font size.
    void rendersBoxDrawing_data()
    {
        QTest::addColumn<qreal>("fontSize");
        QTest::addRow("13 px") << 13.0;
        QTest::addRow("17 px") << 17.0;
        QTest::addRow("22 px") << 22.0;
    }

    void rendersBoxDrawing()
    {
        QFETCH(qreal, fontSize);
        m_view->setFontSize(fontSize);
        resizeToCells(44, 7);
        m_view->feed("\u250c\u2500\u2500\u252c\u2500\u2500\u2510 \u2554\u2550\u2550\u2566\u2550\u2550\u2557 "
                     "\u256d\u2500\u2500\u256e \u250f\u2501\u2533\u2501\u2513 \u2552\u2564\u2555 "
                     "\u2553\u2565\u2556\r\n"
                     "\u2502ab\u2502cd\u2502 \u2551ab\u2551cd\u2551 \u2502ab\u2502 \u2503a\u2503b\u2503 "
                     "\u2502\u2502\u2502 \u2551\u2551\u2551\r\n"
                     "\u251c\u2500\u2500\u253c\u2500\u2500\u2524 \u2560\u2550\u2550\u256c\u2550\u2550\u2563 "
                     "\u2570\u2500\u2500\u256f \u2523\u2501\u254b\u2501\u252b \u255e\u256a\u2561 "
                     "\u255f\u256b\u2562\r\n"
                     "\u2514\u2500\u2500\u2534\u2500\u2500\u2518 \u255a\u2550\u2550\u2569\u2550\u2550\u255d "
                     "\u2504\u2508\u254c\u2505 \u2517\u2501\u253b\u2501\u251b \u2558\u2567\u255b "
                     "\u2559\u2568\u255c\r\n"
                     "\u2580\u2584\u2588\u258c\u2590\u2591\u2592\u2593\u2596\u2597\u2598\u259d\u259a\u259e "
                     "\u2581\u2582\u2583\u2584\u2585\u2586\u2587\u2588 \u2571\u2572\u2573 "
                     "\u2574\u2575\u2576\u2577\u257c\u257d\u257e\u257f\r\n"
                     "\u2506\u250a\u254e\u2507\u250b\u254f");
        const QImage image = render(QStringLiteral("terminal-box-drawing-%1.png").arg(fontSize));
        QVERIFY(!image.isNull());
        // Scaled down to logical pixels, so cell sizes can be used directly as pixel coordinates.
        const QImage shown = image.scaled(image.size() / image.devicePixelRatio());
        const QSizeF cell = m_view->cellSize();
        const QRgb background = TerminalTheme::viewBackground().rgb();
        // Any pixel that is not exactly the theme background counts as ink.
        const auto inked = [&](int x, int y) { return shown.pixel(x, y) != background; };
        // The columns inked across the middle of a cell of the second row, left to right.
        const auto verticalStrokes = [&](int column) {
            QList<int> xs;
            // The middle of row 1, where columns 0 and 8 hold the left edges of the single and the
            // double box.
            const int y = static_cast<int>(1.5 * cell.height());
            for (int x = static_cast<int>(column * cell.width()); x < (column + 1) * cell.width(); ++x) {
                if (inked(x, y))
                    xs << x;
            }
            return xs;
        };
        const auto horizontalStrokes = [&](int column) {
            QList<int> ys;
            // Scans down the middle of a cell in row 0, where columns 1 and 9 hold the top edges.
            const int x = static_cast<int>((column + 0.5) * cell.width());
            for (int y = 0; y < cell.height(); ++y) {
                if (inked(x, y))
                    ys << y;
            }
            return ys;
        };
        // The outer line of the single and the double box, from the first row's middle to the
        // fourth's, without a gap between rows.
        for (const int column : {0, 8}) {
            const QList<int> xs = verticalStrokes(column);
            QVERIFY2(!xs.isEmpty(), qPrintable(QString::number(column)));
            // The first inked x of each edge must stay inked on every pixel row from the top of
            // row 1 to the middle of row 3.
            for (int y = static_cast<int>(cell.height()); y < 3.5 * cell.height(); ++y)
                QVERIFY2(inked(xs.first(), y),
                         qPrintable(QStringLiteral("column %1, y %2").arg(column).arg(y)));
        }
        // A double vertical is two lines with a gap, a double horizontal likewise.
        QCOMPARE(verticalStrokes(8).size(), 2 * verticalStrokes(0).size());
        QCOMPARE(horizontalStrokes(9).size(), 2 * horizontalStrokes(1).size());
        // The top lines of both boxes run on across their cells.
        for (const int column : {1, 9}) {
            const int y = horizontalStrokes(column).first();
            // column / 9 is 0 for column 1 and 1 for column 9, so the scan runs from 0.5 to 6.5
            // cells for the single box and from 8.5 to 14.5 cells for the double one, stopping a
            // pixel short at the end.
            for (int x = static_cast<int>(0.5 * cell.width() + column / 9 * 8 * cell.width());
                 x < (column / 9 * 8 + 6.5) * cell.width() - 1; ++x)
                QVERIFY2(inked(x, y), qPrintable(QStringLiteral("column %1, x %2").arg(column).arg(x)));
        }
    }

    void rendersChinese()
    {
        m_view->setFontSize(16);
        resizeToCells(40, 6);
        m_view->feed("$ cat 说明.txt\r\n这是一台生产服务器，请谨慎操作。\r\n"
                     "混排 mixed 文本 OK｜全角：ＡＢＣ\r\n\x1b[32m✔ 部署完成\x1b[0m\r\n$ ");
        const QImage image = render(QStringLiteral("terminal-chinese.png"));
        QVERIFY(!image.isNull());
        // screenCell takes the row and then the column here: row 1 starts with two wide
        // characters, so column 2 is the first cell of the second one, 是.
        QCOMPARE(m_view->emulator().screenCell(1, 2).codepoint(), U'是');
    }
};

// QTEST_MAIN creates a full GUI application, which the windows in these tests need.
QTEST_MAIN(TestTerminalView)
#include "tst_terminalview.moc"
