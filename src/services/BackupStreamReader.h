#pragma once

#include "models/BackupDocument.h"

#include <QByteArray>

#include <functional>
#include <optional>

// Reads a backup file into a BackupDocument as its bytes arrive, one record at a time: only the
// records themselves and a window of the file's bytes are held, never the file or a tree of the
// whole JSON document, so reading a backup of the largest inventory needs memory for its records
// only. Each record is read with the same rules as before (types, required keys, dates, UUIDs); the
// document is read whole or not at all.
class BackupStreamReader {
public:
    // Fills up to `capacity` bytes; 0 at the end of the input, -1 when it cannot be read.
    using Source = std::function<qint64(char *buffer, qint64 capacity)>;

    enum class Failure { malformed, readError };

    explicit BackupStreamReader(Source source);

    // The document, or why there is none.
    std::optional<BackupDocument> read();
    Failure failure() const { return m_failure; }

private:
    enum class List { groups, tags, servers, sessions };

    bool fail(Failure failure = Failure::malformed);
    // Makes at least `count` bytes from the read position available; false at the end of input.
    bool ensure(qsizetype count);
    // The next byte that is not JSON white space, or -1 at the end of input.
    int peek();
    bool expect(char byte);
    // The length of the JSON value (or string) at the read position, scanned without reading it.
    std::optional<qsizetype> valueLength();
    QByteArrayView take(qsizetype length);
    std::optional<QString> key();
    std::optional<QJsonValue> scalar();
    bool readList(List list, BackupDocument &document);
    template <typename DTO> bool readRecords(QList<DTO> &records);

    Source m_source;
    QByteArray m_buffer;
    qsizetype m_position = 0;
    bool m_atEnd = false;
    Failure m_failure = Failure::malformed;
};
