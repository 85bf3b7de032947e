#pragma once

#include <QByteArray>
#include <QString>

class TerminalEmulator;

// A position in the emulator's lines: line numbered from the oldest scrollback line, column.
struct TerminalPosition {
    int line = 0;
    int column = 0;
    auto operator<=>(const TerminalPosition &) const = default;
};

// The mouse selection: characters (drag), words (double-click) or whole lines (triple-click).
// Its ends always cover whole characters: a wide character is never split.
class TerminalSelection {
public:
    enum class Mode { Characters, Words, Lines };

    void start(const TerminalEmulator &emulator, TerminalPosition at, Mode mode);
    void extend(const TerminalEmulator &emulator, TerminalPosition to);
    void clear();
    // Lines left the top of a full scrollback: every position moves up.
    void shift(int lines);
    // Output changed screen rows [firstRow, lastRow]: the selection goes when the text under it is
    // no longer what was selected (rewritten or erased), so that a copy never takes other text.
    void dropIfChanged(const TerminalEmulator &emulator, int firstRow, int lastRow);

    bool isEmpty() const { return !m_active; }
    TerminalPosition first() const { return m_first; }
    TerminalPosition last() const { return m_last; }
    bool contains(int line, int column) const;
    QString text(const TerminalEmulator &emulator) const;

private:
    void update(const TerminalEmulator &emulator);

    bool m_active = false;
    Mode m_mode = Mode::Characters;
    TerminalPosition m_anchor;
    TerminalPosition m_extent;
    TerminalPosition m_first;
    TerminalPosition m_last;
    QString m_text; // as selected
};
