#pragma once

#include "models/Expected.h"

#include <QByteArray>
#include <QString>

// A file opened for reading only when it is a regular file. The check is made on the opened
// descriptor, so a path swapped between the check and the open cannot slip a FIFO or a device in,
// and the open never waits: a FIFO without a writer would otherwise block it for ever, and a
// device such as /dev/zero would feed bytes without end.
class RegularFile {
public:
    // Why a file cannot be read, with the text the user sees.
    struct Error {
        enum class Kind { notFound, notRegular, folder, tooLarge, system };
        Kind kind;
        QString message;
    };

    // Refuses a file larger than maxBytes.
    static Expected<RegularFile, Error> open(const QString &path, qint64 maxBytes);
    ~RegularFile();
    RegularFile(RegularFile &&other) noexcept;
    RegularFile &operator=(RegularFile &&) = delete;
    RegularFile(const RegularFile &) = delete;

    qint64 size() const { return m_size; }
    // Up to `capacity` bytes into `buffer`; 0 at the end of the file, -1 on a read error.
    qint64 read(char *buffer, qint64 capacity);
    Expected<QByteArray, Error> readAll();

private:
    RegularFile(int fd, qint64 size) : m_fd(fd), m_size(size) {}

    int m_fd;
    qint64 m_size;
};
