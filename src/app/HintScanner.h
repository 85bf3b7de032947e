#pragma once

#include <QString>

#include <optional>

class Server;

// Finds the one failure hint of a connection attempt in its output as it arrives: output
// accumulates, so a hint split across chunks is still found, and the search keeps only recent text.
// Once a hint was found it stops looking for the rest of the attempt.
class HintScanner {
public:
    static constexpr qsizetype limit = 8192;
    static constexpr qsizetype keep = 4096;

    // The hint to show now, if this text completes one and none was shown yet.
    std::optional<QString> scan(const QString &text, const Server &server);
    void reset();

    const QString &buffer() const { return m_buffer; }

private:
    QString m_buffer;
    bool m_didEmit = false;
};
