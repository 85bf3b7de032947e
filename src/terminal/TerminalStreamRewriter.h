#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <vector>

// Mends, on the way in, what libvterm 0.1 gets wrong in the program's output, so that its state
// layer does the rest:
// - it keeps neither dim (SGR 2), hidden (SGR 8) nor dotted and dashed underlines (SGR 4:4, 4:5):
//   they become one of its alternate fonts, which it keeps per cell and nothing else uses (see
//   fontOf()), dotted and dashed beside a single underline;
// - it reads the colon form of true colour with an empty colour-space slot (38:2::R:G:B) with the
//   components shifted: colon colours are passed on in the semicolon form;
// - it ignores the alternate screen of mode 47 (it knows 1047) and DECCOLM (mode 3), which must
//   clear the screen and home the cursor even though the width stays;
// - it applies only the first mode of a set or reset with several (ncurses turns on SGR mouse
//   reports and mouse tracking in one sequence): each mode is passed on in a sequence of its own;
// - restoring the cursor (DECRC, leaving mode 1048/1049) does not restore the character sets, so
//   line-drawing text turned into letters: the designations saved with the cursor are re-sent;
// - it crashes on a control sequence with more than 16 parameters: such a sequence is left out;
// - it shows 0x5F of the DEC line-drawing set as "_" where terminals leave the cell blank;
// - it does not erase the scrollback (CSI 3J, sent by `clear`), which it does not keep: the places
//   are noted for the emulator;
// - it loses an OSC string split between two writes, and a combining mark whose UTF-8 bytes are
//   split: both are held back until complete.
// It also notes how each colour query (OSC 4, 10, 11, 12) was ended, BEL or ST, for the answer,
// and where plain text runs: printable ASCII in the ASCII set and the plain characters of UTF-8
// (see TerminalText), outside insert mode and side margins, which the emulator can put on the
// screen without libvterm's work per character, and the SGR sequences it can apply to its pen.
// Everything else passes through unchanged, including sequences split between two chunks.
class TerminalStreamRewriter {
public:
    enum class Terminator { Bel, St };

    // Appends the rewritten form of `input` to `output`. A control sequence that is not complete at
    // the end of `input` is held back until the next call.
    void rewrite(QByteArrayView input, QByteArray &output);

    // How the colour queries rewritten since the last call were ended, in order.
    QList<Terminator> takeQueryTerminators();

    // Where in the output rewritten since the last call the program erased the scrollback
    // (CSI 3J, which libvterm ignores and leaves out of the output), in order.
    QList<qsizetype> takeScrollbackErasures();

    // A part of the output that the emulator may apply itself, without libvterm: a run of plain
    // characters (see TerminalText) at least MinTextRun bytes long, or an SGR sequence of plain
    // numbers ("CSI 1;38;5;208 m": digits and semicolons only).
    struct DirectPart {
        enum class Kind { Text, AsciiText, Style };
        qsizetype offset;
        qsizetype length;
        Kind kind; // AsciiText: printable ASCII only, a byte is a character one column wide
    };
    static constexpr qsizetype MinTextRun = 8;
    // The direct parts of the output rewritten since the last call, in order (valid until the next
    // call of rewrite()).
    const std::vector<DirectPart> &takeDirectParts()
    {
        std::swap(m_parts, m_takenParts);
        m_parts.clear();
        return m_takenParts;
    }

    // Whether an OSC payload ("11;?") asks for a colour.
    static bool isColourQuery(QByteArrayView payload);
    // The dim and hidden attributes and the dotted or dashed underline from the number of
    // libvterm's alternate font (see fontOf()).
    enum class Underline { Other, Dotted, Dashed };
    static bool fontIsDim(int font) { return font >= 1 && font <= 7 && (font & 1); }
    static bool fontIsHidden(int font) { return font == 2 || font == 3; }
    static Underline fontUnderline(int font)
    {
        return font == 4 || font == 5   ? Underline::Dotted
               : font == 6 || font == 7 ? Underline::Dashed
                                        : Underline::Other;
    }

private:
    struct Saved {
        char g0 = 'B';
        char g1 = 'B';
        bool dim = false;
        bool hidden = false;
        Underline underline = Underline::Other;
    };
    // The alternate font that carries `state`: dim adds 1 to 0 (none), 2 (hidden, which shows no
    // underline), 4 (dotted) or 6 (dashed).
    static int fontOf(const Saved &state);

    // Appends output text (no escape sequences), following the character set shifts and noting
    // the plain text runs.
    void appendText(const char *begin, const char *end, QByteArray &output);
    void finishSequence(QByteArray &output);
    // Follows the modes that decide whether text forms plain runs.
    void noteModes(QByteArrayView parameters, bool dec, bool set);
    bool rewriteSgr(QByteArrayView parameters, QByteArray &output);
    // Notes the SGR sequence written from `start` on as a direct part when it holds plain numbers.
    void noteStyle(qsizetype start, const QByteArray &output);
    // Modes set or reset (`dec`: the private ones of "CSI ?").
    bool rewriteModes(QByteArrayView parameters, bool dec, char final, QByteArray &output);
    void finishOsc(Terminator terminator);
    void restoreCursorState(QByteArray &output);

    // Strings (DCS, SOS, PM, APC) and escape sequences with intermediates are passed on as they
    // come; they are followed only so that their bytes are not taken for text.
    enum class State {
        Ground,
        Escape,
        EscapeIntermediate,
        Designate,
        ControlSequence,
        DroppedSequence,
        Osc,
        OscEscape,
        String,
        StringEscape
    };
    State m_state = State::Ground;
    QByteArray m_pending;
    int m_separators = 0; // of the parameters of the control sequence in m_pending
    QByteArray m_heldText;
    char m_designating = 0;
    // What the program set that libvterm does not keep.
    Saved m_current;
    Saved m_saved;
    bool m_shifted = false; // Shift Out: G1 is in use
    // The next character goes to libvterm: it follows a single shift (SS2, SS3), or malformed
    // UTF-8 that libvterm's decoder may still hold.
    bool m_nextToLibvterm = false;
    // A locking shift to G2 or G3 (LS2, LS3, or any to the right half), which text runs do not
    // follow, was made; until a reset.
    bool m_lockingShift = false;
    // Modes under which text does not simply go where the cursor is.
    bool m_insertMode = false;
    bool m_sideMargins = false;
    std::vector<DirectPart> m_parts;
    std::vector<DirectPart> m_takenParts;
    QByteArray m_oscStart;
    QList<Terminator> m_queryTerminators;
    QList<qsizetype> m_scrollbackErasures;
};
