/*
 * Turns a Qt key press into what the program receives: cursor, editing and function keys go to
 * libvterm as named keys with modifiers, while keypad Begin and all other keys are encoded here as
 * bytes. legacyBytes() handles Enter, Backspace, Tab and Escape first, then Ctrl combinations
 * through controlByte(), then the key's own text; translate() adds the ESC prefix for Alt.
 */
#include "terminal/TerminalKeyboard.h"

namespace {

constexpr char Esc = '\x1b';

VTermKey namedKey(int key)
{
    switch (key) {
    case Qt::Key_Up:
        return VTERM_KEY_UP;
    case Qt::Key_Down:
        return VTERM_KEY_DOWN;
    case Qt::Key_Left:
        return VTERM_KEY_LEFT;
    case Qt::Key_Right:
        return VTERM_KEY_RIGHT;
    case Qt::Key_Home:
        return VTERM_KEY_HOME;
    case Qt::Key_End:
        return VTERM_KEY_END;
    case Qt::Key_PageUp:
        return VTERM_KEY_PAGEUP;
    case Qt::Key_PageDown:
        return VTERM_KEY_PAGEDOWN;
    case Qt::Key_Insert:
        return VTERM_KEY_INS;
    case Qt::Key_Delete:
        return VTERM_KEY_DEL;
    default:
        // F1 to F12 become libvterm's function keys 1 to 12.
        if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
            return static_cast<VTermKey>(VTERM_KEY_FUNCTION(key - Qt::Key_F1 + 1));
        return VTERM_KEY_NONE;
    }
}

// The byte Ctrl plus this key sends in xterm, or nothing.
std::optional<char> controlByte(int key)
{
    // Letters map to 1 to 26: Ctrl+A sends 0x01, Ctrl+C 0x03.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return static_cast<char>(key - Qt::Key_A + 1);
    switch (key) {
    case Qt::Key_Space:
    case Qt::Key_At:
    // The digit row follows xterm: Ctrl+2 is NUL, Ctrl+3 to Ctrl+7 give 0x1b to 0x1f, Ctrl+8 is
    // DEL.
    case Qt::Key_2:
        return '\x00';
    case Qt::Key_BracketLeft:
    case Qt::Key_3:
        return '\x1b';
    case Qt::Key_Backslash:
    case Qt::Key_4:
        return '\x1c';
    case Qt::Key_BracketRight:
    case Qt::Key_5:
        return '\x1d';
    case Qt::Key_AsciiCircum:
    case Qt::Key_6:
        return '\x1e';
    case Qt::Key_Underscore:
    case Qt::Key_Minus:
    case Qt::Key_Slash:
    case Qt::Key_7:
        return '\x1f';
    case Qt::Key_Question:
    case Qt::Key_8:
        return '\x7f';
    default:
        return std::nullopt;
    }
}

std::optional<QByteArray> legacyBytes(int key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QByteArray("\r");
    case Qt::Key_Backspace:
        // Ctrl+Backspace sends BS, plain Backspace DEL.
        return QByteArray(1, modifiers & Qt::ControlModifier ? '\x08' : '\x7f');
    case Qt::Key_Tab:
        return QByteArray(modifiers & Qt::ShiftModifier ? "\x1b[Z" : "\t");
    case Qt::Key_Backtab:
        return QByteArray("\x1b[Z");
    case Qt::Key_Escape:
        return QByteArray(1, Esc);
    default:
        break;
    }
    if (modifiers & Qt::ControlModifier) {
        if (const auto byte = controlByte(key))
            return QByteArray(1, *byte);
        // Ctrl with punctuation or a digit that has no control character (Ctrl+, opens the
        // settings) is left to the window instead of typing the plain character.
        if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde)
            return std::nullopt;
    }
    // Keys without text, or whose text starts with a control character, send nothing.
    if (text.isEmpty() || text.front().category() == QChar::Other_Control)
        return std::nullopt;
    return text.toUtf8();
}

} // namespace

std::optional<TerminalKeyStroke> TerminalKeyboard::translate(int key, Qt::KeyboardModifiers modifiers,
                                                             const QString &text)
{
    // Keypad 5 without NumLock (Begin), as xterm sends it: CSI E, with modifiers CSI 1;m E.
    if (key == Qt::Key_Clear) {
        // The parameter is 1 plus libvterm's modifier bits (Shift 1, Alt 2, Ctrl 4), so Ctrl+Begin
        // sends CSI 1;5 E and Begin alone the short CSI E.
        const int parameter = 1 + TerminalKeyboard::modifiers(modifiers);
        return TerminalKeyStroke{parameter == 1 ? QByteArray("\x1b[E")
                                                : "\x1b[1;" + QByteArray::number(parameter) + 'E',
                                 VTERM_KEY_NONE, VTERM_MOD_NONE};
    }
    // Named keys carry no bytes; libvterm encodes them together with the modifiers.
    if (const VTermKey named = namedKey(key); named != VTERM_KEY_NONE)
        return TerminalKeyStroke{{}, named, TerminalKeyboard::modifiers(modifiers)};

    auto bytes = legacyBytes(key, modifiers, text);
    if (!bytes)
        return std::nullopt;
    // Alt (Meta in xterm terms) sends ESC before the key's own bytes.
    if (modifiers & Qt::AltModifier)
        bytes->prepend(Esc);
    // With Alt and Ctrl together both apply: Ctrl+Alt+C reaches the program as ESC followed by
    // 0x03.
    return TerminalKeyStroke{*bytes, VTERM_KEY_NONE, VTERM_MOD_NONE};
}

VTermModifier TerminalKeyboard::modifiers(Qt::KeyboardModifiers modifiers)
{
    int result = VTERM_MOD_NONE;
    if (modifiers & Qt::ShiftModifier)
        result |= VTERM_MOD_SHIFT;
    if (modifiers & Qt::AltModifier)
        result |= VTERM_MOD_ALT;
    if (modifiers & Qt::ControlModifier)
        result |= VTERM_MOD_CTRL;
    return static_cast<VTermModifier>(result);
}
