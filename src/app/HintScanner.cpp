/*
 * Adds one attempt's output to a buffer and asks ConnectionHints for a hint. Past 8192 characters
 * only the last 4096 are kept, and after a hint every call returns nothing until reset().
 */
#include "app/HintScanner.h"

#include "services/ConnectionHints.h"

std::optional<QString> HintScanner::scan(const QString &text, const Server &server)
{
    if (m_didEmit)
        return std::nullopt;
    m_buffer += text;
    if (m_buffer.size() > limit)
        m_buffer = m_buffer.right(keep);
    std::optional<QString> hint = ConnectionHints::message(m_buffer, server);
    m_didEmit = hint.has_value();
    return hint;
}

void HintScanner::reset()
{
    m_buffer.clear();
    m_didEmit = false;
}
