#pragma once

#include "terminal/TerminalSelection.h"

#include <QString>

#include <vector>

class TerminalEmulator;

// Find in the scrollback and the screen: plain text, case-insensitive, also across lines the
// program's text wrapped over. Matches are ordered from the oldest line down; the current one
// starts at the newest and moves up with next().
class TerminalFind {
public:
    struct Match {
        TerminalPosition first;
        TerminalPosition last; // inclusive
    };

    bool isOpen() const { return m_open; }
    void open() { m_open = true; }
    void close();

    const QString &query() const { return m_query; }
    // Searches again for `query`; the current match becomes the newest one.
    void setQuery(const TerminalEmulator &emulator, const QString &query);
    // Searches again for the same text after the lines changed, keeping the current match nearby.
    void refresh(const TerminalEmulator &emulator);

    const std::vector<Match> &matches() const { return m_matches; }
    int current() const { return m_current; } // -1 without matches
    // To the next older match (Enter) or the next newer one (Shift+Enter), round the ends.
    void next() { step(-1); }
    void previous() { step(1); }

private:
    void search(const TerminalEmulator &emulator);
    void step(int direction);

    bool m_open = false;
    QString m_query;
    std::vector<Match> m_matches;
    int m_current = -1;
};
