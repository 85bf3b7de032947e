#include "terminal/TerminalStreamRewriter.h"

#include "terminal/TerminalText.h"

#include <cstring>

namespace {

constexpr char Esc = '\x1b';
constexpr char Bel = '\x07';
// Longer parameter lists are left alone rather than buffered without bound.
constexpr qsizetype MaxSequenceLength = 256;
// The parameters libvterm reads in a control sequence.
constexpr int MaxParameters = 16;
// Enough of an OSC string to tell a colour query.
constexpr qsizetype OscStartLength = 32;
// OSC strings up to this length reach libvterm in one piece (it loses those split between two
// writes); longer ones (clipboard data, which is refused anyway) pass as they come.
constexpr qsizetype MaxHeldOscLength = 4096;

// How many bytes at the end of [begin, end) start a UTF-8 character that is not complete yet.
qsizetype incompleteUtf8Tail(const char *begin, const char *end)
{
    for (qsizetype back = 1; back <= 3 && back <= end - begin; ++back) {
        const auto c = static_cast<unsigned char>(end[-back]);
        if ((c & 0xC0) == 0x80)
            continue;
        const qsizetype length = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
        return length > back ? back : 0;
    }
    return 0;
}

// The value of an item written as a plain number without leading zeros ("0", "38"), else -1.
int plainNumber(QByteArrayView item)
{
    if (item.isEmpty() || item.size() > 4 || (item.size() > 1 && item.front() == '0'))
        return -1;
    int value = 0;
    for (const char c : item) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

bool isFinalByte(char c)
{
    return c >= 0x40 && c <= 0x7e;
}

// Calls `visit` with every ';'-separated item of `parameters`, until it returns true.
template <typename Visit> bool anyItem(QByteArrayView parameters, Visit visit)
{
    qsizetype start = 0;
    while (start <= parameters.size()) {
        qsizetype end = parameters.indexOf(';', start);
        if (end < 0)
            end = parameters.size();
        if (visit(parameters.sliced(start, end - start)))
            return true;
        start = end + 1;
    }
    return false;
}

// "38:2::R:G:B", "38:2:R:G:B" and "38:5:N" in the semicolon form libvterm reads correctly; other
// colon items (a curly underline "4:3") unchanged.
QByteArray semicolonColour(const QByteArray &item)
{
    const QList<QByteArray> parts = item.split(':');
    const auto part = [&](qsizetype index) {
        const QByteArray value = parts.value(index);
        return value.isEmpty() ? QByteArray("0") : value;
    };
    if (parts.value(1) == "5")
        return parts[0] + ";5;" + part(2);
    if (parts.value(1) == "2") {
        // Six parts carry a colour-space slot (often empty) before the components.
        const qsizetype red = parts.size() >= 6 ? 3 : 2;
        return parts[0] + ";2;" + part(red) + ';' + part(red + 1) + ';' + part(red + 2);
    }
    return item;
}

} // namespace

bool TerminalStreamRewriter::isColourQuery(QByteArrayView payload)
{
    return (payload.startsWith("4;") || payload.startsWith("10;") || payload.startsWith("11;") ||
            payload.startsWith("12;")) &&
           payload.contains('?');
}

int TerminalStreamRewriter::fontOf(const Saved &state)
{
    const int base = state.hidden                           ? 2
                     : state.underline == Underline::Dotted ? 4
                     : state.underline == Underline::Dashed ? 6
                                                            : 0;
    return base + (state.dim ? 1 : 0);
}

QList<TerminalStreamRewriter::Terminator> TerminalStreamRewriter::takeQueryTerminators()
{
    return std::exchange(m_queryTerminators, {});
}

QList<qsizetype> TerminalStreamRewriter::takeScrollbackErasures()
{
    return std::exchange(m_scrollbackErasures, {});
}

void TerminalStreamRewriter::rewrite(QByteArrayView input, QByteArray &output)
{
    const char *p = input.data();
    const char *end = p + input.size();
    if (!m_heldText.isEmpty()) {
        output += m_heldText;
        m_heldText.clear();
    }
    while (p < end) {
        switch (m_state) {
        case State::Ground: {
            const char *esc = static_cast<const char *>(std::memchr(p, Esc, end - p));
            if (!esc) {
                const qsizetype held = incompleteUtf8Tail(p, end);
                appendText(p, end - held, output);
                m_heldText.append(end - held, held);
                return;
            }
            appendText(p, esc, output);
            p = esc + 1;
            m_state = State::Escape;
            break;
        }
        case State::Escape:
            m_state = State::Ground;
            if (*p == '[') {
                m_pending.truncate(0); // keeps its buffer for the next sequence
                m_pending.append("\x1b[", 2);
                m_separators = 0;
                m_state = State::ControlSequence;
            } else if (*p == ']') {
                m_pending.truncate(0);
                m_pending.append("\x1b]", 2);
                m_oscStart.clear();
                m_state = State::Osc;
            } else if (*p == Esc) {
                output += Esc; // stands alone; the second one may start a sequence
                m_state = State::Escape;
            } else {
                output += Esc;
                output += *p;
                if (*p == '(' || *p == ')') {
                    m_designating = *p;
                    m_state = State::Designate;
                } else if (*p >= 0x20 && *p <= 0x2F) {
                    m_state = State::EscapeIntermediate; // ESC # 8, ESC SP F, ESC % G ...
                } else if (*p == 'P' || *p == 'X' || *p == '^' || *p == '_') {
                    m_state = State::String; // DCS, SOS, PM, APC
                } else if (*p == 'N' || *p == 'O') {
                    m_nextToLibvterm = true; // SS2, SS3: the next character comes from G2 or G3
                } else if (*p == 'n' || *p == 'o' || *p == '|' || *p == '}' || *p == '~') {
                    m_lockingShift = true; // G2 or G3 in use from now on
                } else if (*p == '7') {
                    m_saved = m_current;
                } else if (*p == '8') {
                    restoreCursorState(output);
                } else if (*p == 'c') {
                    m_current = Saved();
                    m_saved = Saved();
                    m_shifted = m_nextToLibvterm = m_lockingShift = false;
                    m_insertMode = m_sideMargins = false;
                }
            }
            ++p;
            break;
        case State::EscapeIntermediate:
            // Passed on as it comes; only its end matters, which is not text.
            output += *p;
            if (*p < 0x20 || *p > 0x2F)
                m_state = State::Ground;
            ++p;
            break;
        case State::String: {
            const char *stop = p;
            while (stop < end && *stop != Esc && *stop != '\x18' && *stop != '\x1a')
                ++stop;
            output.append(p, stop - p);
            p = stop;
            if (p == end)
                break;
            if (*p == Esc) {
                m_state = State::StringEscape;
            } else {
                output += *p; // cancelled by CAN or SUB
                m_state = State::Ground;
            }
            ++p;
            break;
        }
        case State::StringEscape:
            if (*p == '\\') {
                output += "\x1b\\";
                m_state = State::Ground;
                ++p;
            } else {
                m_state = State::Escape; // the ESC starts the next sequence
            }
            break;
        case State::Designate:
            (m_designating == '(' ? m_current.g0 : m_current.g1) = *p;
            output += *p;
            m_state = State::Ground;
            ++p;
            break;
        case State::ControlSequence:
            if (*p == Esc) {
                output += m_pending;
                m_pending.truncate(0);
                m_state = State::Escape;
                ++p;
                break;
            }
            if (*p >= '0' && *p <= '9') {
                // A number at once.
                const char *stop = p + 1;
                const char *limit =
                    p + std::min<qsizetype>(end - p, MaxSequenceLength + 1 - m_pending.size());
                while (stop < limit && *stop >= '0' && *stop <= '9')
                    ++stop;
                m_pending.append(p, stop - p);
                p = stop;
                if (m_pending.size() > MaxSequenceLength)
                    finishSequence(output);
                break;
            }
            m_pending += *p;
            if ((*p == ';' || *p == ':') && ++m_separators >= MaxParameters) {
                // libvterm 0.1 writes parameters past its 16th beyond its array (and crashes):
                // such a sequence is left out.
                m_pending.truncate(0);
                m_state = State::DroppedSequence;
            } else if (isFinalByte(*p) || m_pending.size() > MaxSequenceLength) {
                finishSequence(output);
            }
            ++p;
            break;
        case State::DroppedSequence:
            // Up to its final byte; an escape, CAN or SUB ends it as libvterm would.
            if (*p == Esc || *p == '\x18' || *p == '\x1a') {
                m_state = State::Ground;
                break;
            }
            if (isFinalByte(*p))
                m_state = State::Ground;
            ++p;
            break;
        case State::Osc: {
            const char *stop = p;
            while (stop < end && *stop != Bel && *stop != Esc && *stop != '\x18' && *stop != '\x1a')
                ++stop;
            if (m_oscStart.size() < OscStartLength)
                m_oscStart.append(p, std::min<qsizetype>(stop - p, OscStartLength - m_oscStart.size()));
            m_pending.append(p, stop - p);
            if (m_pending.size() > MaxHeldOscLength) {
                output += m_pending;
                m_pending.truncate(0);
            }
            p = stop;
            if (p == end)
                break;
            if (*p == Esc) {
                m_state = State::OscEscape; // ESC \ ends the string
            } else {
                output += m_pending;
                output += *p;
                m_pending.truncate(0);
                if (*p == Bel)
                    finishOsc(Terminator::Bel);
                m_state = State::Ground; // ended, or cancelled by CAN or SUB
            }
            ++p;
            break;
        }
        case State::OscEscape:
            output += m_pending;
            m_pending.truncate(0);
            if (*p == '\\') {
                output += "\x1b\\";
                finishOsc(Terminator::St);
                m_state = State::Ground;
                ++p;
            } else {
                m_state = State::Escape; // the ESC starts the next sequence
            }
            break;
        }
    }
}

void TerminalStreamRewriter::appendText(const char *begin, const char *end, QByteArray &output)
{
    const qsizetype start = output.size();
    output.append(begin, end - begin);
    char *const first = output.data() + start;
    char *const stop = output.data() + output.size();
    const auto inUse = [this] { return m_shifted ? m_current.g1 : m_current.g0; };
    // In the line-drawing set 0x5F is blank.
    bool lineDrawing = inUse() == '0';
    // A run starts after an ASCII byte (never amid a character of several bytes).
    char *runStart = start == 0 || static_cast<unsigned char>(output.at(start - 1)) < 0x80 ? first : nullptr;
    bool ascii = true;
    const auto endRun = [&](char *at) {
        if (runStart && at - runStart >= MinTextRun && inUse() == 'B' && !m_insertMode && !m_sideMargins &&
            !m_lockingShift)
            m_parts.push_back({runStart - output.data(), at - runStart,
                               ascii ? DirectPart::Kind::AsciiText : DirectPart::Kind::Text});
        runStart = nullptr;
        ascii = true;
    };
    for (char *p = first; p < stop; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c < 0x20 || c == 0x7F) {
            endRun(p);
            runStart = p + 1;
            // Shift Out and Shift In choose between G0 and G1.
            if (c == 0x0E || c == 0x0F) {
                m_shifted = c == 0x0E;
                lineDrawing = inUse() == '0';
            }
            continue;
        }
        // A character. UTF-8 is decoded whatever the character set.
        int length = 1;
        bool plain = true;
        if (c >= 0x80) {
            const TerminalText::Character character = TerminalText::plainCharacter(p, stop);
            plain = character.bytes > 0;
            length = plain ? character.bytes : TerminalText::sequenceLength(p, stop);
            if (length == 0) {
                // Malformed: what libvterm makes of it depends on the bytes that come next.
                endRun(p);
                m_nextToLibvterm = true;
                continue;
            }
        }
        if (c == '_' && lineDrawing)
            *p = ' ';
        if (!plain || m_nextToLibvterm) {
            m_nextToLibvterm = false;
            endRun(p);
        } else {
            runStart = runStart ? runStart : p;
            ascii = ascii && c < 0x80;
        }
        p += length - 1;
    }
    endRun(stop);
}

void TerminalStreamRewriter::noteModes(QByteArrayView parameters, bool dec, bool set)
{
    anyItem(parameters, [&](QByteArrayView item) {
        if (!dec && item == "4")
            m_insertMode = set;
        else if (dec && item == "69")
            m_sideMargins = set;
        return false;
    });
}

void TerminalStreamRewriter::finishOsc(Terminator terminator)
{
    if (isColourQuery(m_oscStart))
        m_queryTerminators.append(terminator);
}

void TerminalStreamRewriter::restoreCursorState(QByteArray &output)
{
    m_current = m_saved;
    output += "\x1b(";
    output += m_current.g0;
    output += "\x1b)";
    output += m_current.g1;
}

void TerminalStreamRewriter::finishSequence(QByteArray &output)
{
    m_state = State::Ground;
    const QByteArrayView pending(m_pending);
    const char final = pending.back();
    const QByteArrayView parameters = pending.sliced(2, pending.size() - 3);
    const qsizetype start = output.size();
    bool rewritten = false;
    if (final == 'm') {
        rewritten = rewriteSgr(parameters, output);
    } else if (final == 'J' && parameters == "3") {
        m_scrollbackErasures.append(output.size());
        rewritten = true;
    } else if (final == 'h' || final == 'l') {
        const bool dec = parameters.startsWith('?');
        noteModes(dec ? parameters.sliced(1) : parameters, dec, final == 'h');
        rewritten = dec ? rewriteModes(parameters.sliced(1), true, final, output)
                        : rewriteModes(parameters, false, final, output);
    } else if (final == 'p' && parameters == "!") {
        m_insertMode = false; // DECSTR
    }
    if (!rewritten)
        output += m_pending;
    m_pending.truncate(0);
    if (final == 'm')
        noteStyle(start, output);
}

void TerminalStreamRewriter::noteStyle(qsizetype start, const QByteArray &output)
{
    // As rewritten: "ESC [", numbers and semicolons, "m".
    const QByteArrayView sequence = QByteArrayView(output).sliced(start);
    if (sequence.size() < 3 || sequence[1] != '[')
        return;
    for (char c : sequence.sliced(2, sequence.size() - 3)) {
        if (!(c >= '0' && c <= '9') && c != ';')
            return;
    }
    m_parts.push_back({start, sequence.size(), DirectPart::Kind::Style});
}

bool TerminalStreamRewriter::rewriteSgr(QByteArrayView parameters, QByteArray &output)
{
    const auto resetFont = [this] {
        m_current.dim = m_current.hidden = false;
        m_current.underline = Underline::Other;
    };
    // A reset alone needs no rewriting: libvterm resets its font itself.
    if (parameters.isEmpty() || parameters == "0") {
        resetFont();
        return false;
    }
    // Most SGR sequences mention none of this and pass as they are, without allocating.
    const bool tracking = m_current.dim || m_current.hidden || m_current.underline != Underline::Other;
    const int single = plainNumber(parameters);
    if (single == 2 || single == 8 || single == 22 || single == 28) {
        // Dim or hidden alone, as in most output that uses them: written without splitting.
        (single % 10 == 2 ? m_current.dim : m_current.hidden) = single < 10;
        output += single == 22 ? QByteArrayView("\x1b[22;1") : QByteArrayView("\x1b[1"); // 22 also ends bold
        output += char('0' + fontOf(m_current));
        output += 'm';
        return true;
    }
    bool colourKind = false; // the item after 38, 48 or 58
    int colourValues = 0;    // the colour values still to come, never attributes
    const bool mayChange = anyItem(parameters, [&](QByteArrayView item) {
        const int number = plainNumber(item);
        if (colourKind) {
            colourKind = false;
            colourValues = number == 5 ? 1 : number == 2 ? 3 : 0;
            return false;
        }
        if (colourValues > 0) {
            --colourValues;
            return false;
        }
        if (number == 38 || number == 48 || number == 58) {
            colourKind = true;
            return false;
        }
        return number == 2 || number == 22 || number == 8 || number == 28 || item.contains(':') ||
               (tracking && (item.isEmpty() || number == 0 || number == 4 || number == 21 || number == 24));
    });
    if (!mayChange)
        return false;
    for (char c : parameters) {
        if (!(c >= '0' && c <= '9') && c != ';' && c != ':')
            return false; // a private form
    }

    const QList<QByteArray> items = parameters.toByteArray().split(';');
    QList<QByteArray> result;
    bool changed = false;
    bool fontChanged = false;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QByteArray &item = items[i];
        if ((item == "38" || item == "48" || item == "58") && i + 1 < items.size()) {
            // Extended colours: the numbers after 38/48/58 are colour values, never attributes.
            const qsizetype values = items[i + 1] == "5" ? 2 : items[i + 1] == "2" ? 4 : 1;
            result += item;
            for (qsizetype k = 0; k < values && i + 1 < items.size(); ++k)
                result += items[++i];
        } else if (item.startsWith("4:") || item == "4" || item == "21" || item == "24") {
            // Underline styles: libvterm keeps none, single, double and curly; dotted and dashed
            // reach it as single ones and ride on the font.
            const Underline underline = item == "4:4"   ? Underline::Dotted
                                        : item == "4:5" ? Underline::Dashed
                                                        : Underline::Other;
            fontChanged = fontChanged || underline != m_current.underline;
            m_current.underline = underline;
            result += underline == Underline::Other ? item : QByteArray("4");
            changed = changed || result.back() != item;
        } else if (item.contains(':')) {
            result += semicolonColour(item);
            changed = changed || result.back() != item;
        } else if (item == "2" || item == "8" || item == "22" || item == "28") {
            (item.endsWith('2') ? m_current.dim : m_current.hidden) = item.size() == 1;
            fontChanged = true;
            if (item == "22")
                result += item; // also ends bold
        } else {
            if (item.isEmpty() || item == "0")
                resetFont(); // libvterm resets its font itself
            result += item;
        }
    }
    if (!changed && !fontChanged)
        return false;
    if (fontChanged)
        result += QByteArray::number(10 + fontOf(m_current));
    output += "\x1b[" + result.join(';') + 'm';
    return true;
}

bool TerminalStreamRewriter::rewriteModes(QByteArrayView parameters, bool dec, char final, QByteArray &output)
{
    for (char c : parameters) {
        if (!(c >= '0' && c <= '9') && c != ';')
            return false; // not a plain list of modes
    }
    const bool several = parameters.contains(';');
    const auto keepsCursor = [](QByteArrayView item) { return item == "1048" || item == "1049"; };
    const bool mended = dec && anyItem(parameters, [&](QByteArrayView item) {
                            return item == "47" || item == "3" || keepsCursor(item);
                        });
    if (!several && !mended)
        return false;

    // libvterm applies only the first mode of a set or reset: each mode goes in a sequence of its
    // own, in the program's order.
    for (const QByteArray &item : parameters.toByteArray().split(';')) {
        if (!dec) {
            output += "\x1b[" + item + final;
            continue;
        }
        if (item == "3") {
            // DECCOLM: the width stays, but the screen is cleared and the cursor homed as the
            // standard says.
            output += "\x1b[r\x1b[H\x1b[2J";
            continue;
        }
        if (keepsCursor(item) && final == 'h')
            m_saved = m_current;
        output += "\x1b[?" + (item == "47" ? QByteArray("1047") : item) + final;
        if (keepsCursor(item) && final == 'l')
            restoreCursorState(output);
    }
    return true;
}
