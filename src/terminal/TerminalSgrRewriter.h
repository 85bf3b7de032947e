#pragma once

#include <QByteArray>
#include <QByteArrayView>

// libvterm 0.1 does not keep the dim attribute (SGR 2): it ignores it. Programs use it (and so do
// our own notices), so the output stream is rewritten on the way in: SGR 2 becomes SGR 11 (the
// first alternate font, which libvterm keeps per cell and nothing else uses) and SGR 22 (normal
// intensity) also selects the primary font again. Everything else passes through unchanged,
// including sequences split between two chunks.
class TerminalSgrRewriter {
public:
    // Appends the rewritten form of `input` to `output`. A control sequence that is not complete at
    // the end of `input` is held back until the next call.
    void rewrite(QByteArrayView input, QByteArray &output);

private:
    void finishSequence(QByteArray &output);

    enum class State { Ground, Escape, ControlSequence };
    State m_state = State::Ground;
    QByteArray m_pending;
};
