#include "TerminalSgrRewriter.h"

#include <QList>

#include <cstring>

namespace {

constexpr char Esc = '\x1b';
// Longer parameter lists are left alone rather than buffered without bound.
constexpr qsizetype MaxSequenceLength = 256;

bool isFinalByte(char c)
{
    return c >= 0x40 && c <= 0x7e;
}

// The parameters of "ESC [ params m" with dim mapped onto the alternate font; empty when the
// sequence is not a plain SGR (a private leader, intermediates or other bytes inside).
QByteArray rewrittenParameters(QByteArrayView parameters, bool &changed)
{
    for (char c : parameters) {
        if (!(c >= '0' && c <= '9') && c != ';' && c != ':')
            return {};
    }
    const QList<QByteArray> items = parameters.toByteArray().split(';');
    QByteArray result;
    result.reserve(parameters.size() + 8);
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            result += ';';
        QByteArray item = items[i];
        // Extended colours: the numbers after 38/48/58 are colour values, never attributes.
        if ((item == "38" || item == "48" || item == "58") && i + 1 < items.size()) {
            const qsizetype values = items[i + 1] == "5" ? 2 : items[i + 1] == "2" ? 4 : 1;
            for (qsizetype k = 0; k < values && i + 1 < items.size(); ++k)
                item += ';' + items[++i];
        } else if (item == "2") {
            item = "11";
            changed = true;
        } else if (item == "22") {
            item = "22;10";
            changed = true;
        }
        result += item;
    }
    return result;
}

// Whether a parameter is exactly 2 or 22: only then can the sequence need rewriting.
bool mayMentionDim(QByteArrayView parameters)
{
    qsizetype start = 0;
    while (start <= parameters.size()) {
        qsizetype end = parameters.indexOf(';', start);
        if (end < 0)
            end = parameters.size();
        const QByteArrayView item = parameters.sliced(start, end - start);
        if (item == "2" || item == "22")
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace

void TerminalSgrRewriter::rewrite(QByteArrayView input, QByteArray &output)
{
    const char *p = input.data();
    const char *end = p + input.size();
    while (p < end) {
        switch (m_state) {
        case State::Ground: {
            const char *esc = static_cast<const char *>(std::memchr(p, Esc, end - p));
            if (!esc) {
                output.append(p, end - p);
                return;
            }
            output.append(p, esc - p);
            p = esc + 1;
            m_state = State::Escape;
            break;
        }
        case State::Escape:
            if (*p == '[') {
                m_pending = QByteArray("\x1b[", 2);
                m_state = State::ControlSequence;
            } else if (*p == Esc) {
                output += Esc; // stands alone; the second one may start a sequence
            } else {
                output += Esc;
                output += *p;
                m_state = State::Ground;
            }
            ++p;
            break;
        case State::ControlSequence:
            if (*p == Esc) {
                output += m_pending;
                m_pending.clear();
                m_state = State::Escape;
                ++p;
                break;
            }
            m_pending += *p;
            if (isFinalByte(*p) || m_pending.size() > MaxSequenceLength)
                finishSequence(output);
            ++p;
            break;
        }
    }
}

void TerminalSgrRewriter::finishSequence(QByteArray &output)
{
    m_state = State::Ground;
    const QByteArrayView pending(m_pending);
    if (pending.endsWith('m') && mayMentionDim(pending.sliced(2, pending.size() - 3))) {
        bool changed = false;
        const QByteArray parameters = rewrittenParameters(pending.sliced(2, pending.size() - 3), changed);
        if (changed) {
            output += "\x1b[" + parameters + 'm';
            m_pending.clear();
            return;
        }
    }
    output += m_pending;
    m_pending.clear();
}
