#pragma once

#include <QByteArray>
#include <QString>
#include <Qt>

#include <vterm_keycodes.h>

#include <optional>

// What one key press sends to the program: either bytes we encode ourselves in the legacy xterm
// forms, or a cursor/editing/function key that libvterm encodes (it knows whether the program
// switched the cursor keys to application mode).
struct TerminalKeyStroke {
    QByteArray bytes;
    VTermKey key = VTERM_KEY_NONE;
    VTermModifier modifiers = VTERM_MOD_NONE;

    bool operator==(const TerminalKeyStroke &) const = default;
};

class TerminalKeyboard {
public:
    // Nothing for keys that send nothing (a lone modifier, an unknown key without text). libvterm's
    // own encoder is not used for text and control keys: it sends "CSI ... u" forms for Ctrl+M,
    // Ctrl+[, Shift+Enter and the like, which shells do not understand.
    static std::optional<TerminalKeyStroke> translate(int key, Qt::KeyboardModifiers modifiers,
                                                      const QString &text);
    // Qt's modifier keys as libvterm's.
    static VTermModifier modifiers(Qt::KeyboardModifiers modifiers);
};
