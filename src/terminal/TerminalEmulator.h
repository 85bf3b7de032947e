#pragma once

#include "terminal/TerminalCell.h"
#include "terminal/TerminalScreen.h"
#include "terminal/TerminalScrollback.h"
#include "terminal/TerminalStreamRewriter.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QPoint>
#include <QSize>
#include <QString>

#include <optional>
#include <vector>

#include <vterm.h>

// The terminal state behind the view: libvterm's state layer interprets the program's output and
// encodes keys; the cells live in our own TerminalScreen, lines scrolled off the main screen in
// the scrollback. It knows nothing about drawing, so that tests and benchmarks can use it without
// a window.
//
// Lines are numbered from the oldest scrollback line (0) to the last screen row
// (lineCount() - 1); the screen's row r is line scrollbackSize() + r.
class TerminalEmulator : public QObject {
    Q_OBJECT

public:
    enum class CursorShape { Block, Underline, Bar };

    explicit TerminalEmulator(QSize cells, int scrollbackCapacity, QObject *parent = nullptr);
    ~TerminalEmulator() override;

    // Columns (width) by rows (height).
    QSize size() const { return m_screen.size(); }
    void resize(QSize cells);

    // The size of a cell on screen, for programs that ask for sizes in pixels.
    void setCellPixelSize(QSize size) { m_cellPixels = size; }

    void feed(QByteArrayView bytes);
    void feedText(const QString &text);
    // Every byte of output through libvterm, none put on the screen directly: the reference that
    // the direct paths are compared with.
    void setLibvtermOnly(bool only) { m_libvtermOnly = only; }

    int scrollbackSize() const { return m_scrollback.size(); }
    int lineCount() const { return m_scrollback.size() + size().height(); }
    TerminalLine line(int index) const;
    TerminalCell screenCell(int row, int column) const;
    // The screen as displayed (main or alternate), rows without trailing blanks, joined by "\n".
    QByteArray activeBufferText() const { return m_screen.text(); }

    QPoint cursor() const { return m_cursor; } // x = column, y = row on the screen
    bool cursorVisible() const { return m_cursorVisible; }
    CursorShape cursorShape() const { return m_cursorShape; }
    bool alternateScreen() const { return m_screen.alternate(); }
    // Reverse-screen mode (DECSCNM): the default colours swap places.
    bool reverseScreen() const { return m_reverseScreen; }
    // While the program asks for mouse reports (mode 1000, 1002 or 1003).
    bool mouseReporting() const { return m_mouseMode != VTERM_PROP_MOUSE_NONE; }

    // The first and last screen row changed since the last call, or (-1, -1).
    std::pair<int, int> takeDamagedRows() { return m_screen.takeDamagedRows(); }

    // Encodes a key press and emits its bytes; false when the key sends nothing.
    bool pressKey(int key, Qt::KeyboardModifiers modifiers, const QString &text);
    // Text typed as a whole (input-method commit): sent as UTF-8.
    void typeText(const QString &text);
    // Pasted text, wrapped in bracketed-paste markers when the program asked for them.
    void paste(const QString &text);
    // Mouse reports in the program's chosen encoding, only while it asks for them. Buttons are 1
    // (left), 2 (middle), 3 (right), 4 and 5 (wheel up and down).
    void mouseMove(QPoint cell, Qt::KeyboardModifiers modifiers);
    void mouseButton(QPoint cell, int button, bool pressed, Qt::KeyboardModifiers modifiers);
    // Focus reports (mode 1004), sent only when the program asked for them.
    void focusChanged(bool focused);

signals:
    // Bytes for the program: key presses, pastes and the terminal's answers to queries.
    void sendRequested(const QByteArray &bytes);
    void bellRung();
    // The program erased the scrollback (CSI 3J, as `clear` sends); reported before scrolledUp()
    // of the same output.
    void scrollbackCleared();
    // Output pushed `lines` lines into the scrollback, and `dropped` of its oldest lines fell out.
    void scrolledUp(int lines, int dropped);

private:
    static int onPutGlyph(VTermGlyphInfo *info, VTermPos pos, void *user);
    static int onMoveCursor(VTermPos pos, VTermPos oldPos, int visible, void *user);
    static int onScrollRect(VTermRect rect, int downward, int rightward, void *user);
    static int onMoveRect(VTermRect dest, VTermRect src, void *user);
    static int onErase(VTermRect rect, int selective, void *user);
    static int onInitPen(void *user);
    static int onSetPenAttr(VTermAttr attr, VTermValue *value, void *user);
    static int onSetTermProp(VTermProp prop, VTermValue *value, void *user);
    static int onBell(void *user);
    static int onResize(int rows, int cols, VTermPos *delta, void *user);
    static int onSetLineInfo(int row, const VTermLineInfo *newInfo, const VTermLineInfo *oldInfo, void *user);
    static void onOutput(const char *bytes, size_t length, void *user);
    static int onCsi(const char *leader, const long args[], int argCount, const char *intermediates,
                     char command, void *user);
    static int onOsc(const char *command, size_t length, void *user);

    // Hands rewritten output to libvterm.
    void write(QByteArrayView bytes);
    // A plain text run of the rewritten output (see TerminalStreamRewriter::DirectPart), `text`, all
    // but its last character; returns how many bytes it wrote.
    qsizetype writeText(const TerminalStreamRewriter::DirectPart &run, QByteArrayView text);
    // The numbers of an SGR sequence of plain numbers (see TerminalStreamRewriter::DirectPart),
    // when the emulator knows every one of them.
    struct Style {
        static constexpr int MaxItems = 16; // as libvterm reads them; a missing one is -1
        long items[MaxItems];
        int count = 0;
    };
    static std::optional<Style> parseStyle(QByteArrayView sequence);
    // Applies `style` (read from `sequence`) to the pen as libvterm would.
    void applyStyle(const Style &style, QByteArrayView sequence);
    void writeDeferredStyle();
    void resetPen();
    void answerColourQuery(QByteArrayView query);
    // The pen's foreground as drawn: bold with one of the first eight colours shows its bright
    // twin.
    void updatePenForeground();
    // The pen's underline from libvterm's (single, double, curly) and the font's (dotted, dashed).
    void updatePenUnderline();

    uint32_t compactColor(VTermColor color, bool foreground) const;
    void setPenFlag(TerminalCell::Flag flag, bool on);
    // What erased cells become: empty, in the pen's colours.
    TerminalCell blank() const { return {0, m_pen.foreground, m_pen.background}; }

    VTerm *m_vterm = nullptr;
    VTermState *m_state = nullptr;
    TerminalScrollback m_scrollback;
    TerminalScreen m_screen;
    TerminalStreamRewriter m_rewriter;
    QByteArray m_rewritten;
    QList<TerminalStreamRewriter::Terminator> m_queryTerminators;
    // The SGR sequences applied by applyStyle() since libvterm last saw its pen, which it keeps
    // only to save it with the cursor (DECSC) and to report it (DECRQSS): they reach it before
    // output with an escape sequence.
    QByteArray m_deferredStyle;
    bool m_libvtermOnly = false;
    TerminalCell m_pen;
    uint32_t m_penForeground = TerminalCell::DefaultColor; // as the program set it
    int m_vtermUnderline = VTERM_UNDERLINE_OFF;
    TerminalStreamRewriter::Underline m_fontUnderline = TerminalStreamRewriter::Underline::Other;
    QPoint m_cursor;
    bool m_cursorVisible = true;
    CursorShape m_cursorShape = CursorShape::Block;
    bool m_reverseScreen = false;
    int m_mouseMode = VTERM_PROP_MOUSE_NONE;
    QSize m_cellPixels{8, 16};
    bool m_lineAttributes = false; // a double-width or double-height line was set
};
