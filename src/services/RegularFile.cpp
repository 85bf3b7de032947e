/*
 * Opens a path without blocking and checks on the opened descriptor that it is a regular file
 * within the size limit. If the checks pass, it clears O_NONBLOCK and hands the descriptor to a
 * move-only RegularFile, which closes it on destruction. readAll fills a buffer sized at the open
 * through read(), which retries reads that a signal interrupted.
 */
#include "services/RegularFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// ENOENT is kept apart so a caller can tell a missing file (parseFile reports it as fileNotFound)
// from other failures; both carry the system's own text for the code.
RegularFile::Error systemError(int error)
{
    if (error == ENOENT)
        return {RegularFile::Error::Kind::notFound, QString::fromLocal8Bit(std::strerror(error))};
    return {RegularFile::Error::Kind::system, QString::fromLocal8Bit(std::strerror(error))};
}

} // namespace

Expected<RegularFile, RegularFile::Error> RegularFile::open(const QString &path, qint64 maxBytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return Unexpected{systemError(errno)};
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        // errno is saved first because close() may overwrite it.
        const int error = errno;
        ::close(fd);
        return Unexpected{systemError(error)};
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        if (S_ISDIR(info.st_mode))
            return Unexpected{Error{Error::Kind::folder, QStringLiteral("这是一个文件夹，不是文件")}};
        return Unexpected{
            Error{Error::Kind::notRegular, QStringLiteral("这不是普通文件（可能是管道或设备），不能读取")}};
    }
    // The limit in the message is rounded down to whole MiB: with maxBytes of 16 MiB it reads 16,
    // and with 1.5 MiB it reads 1.
    if (info.st_size > maxBytes) {
        ::close(fd);
        return Unexpected{Error{Error::Kind::tooLarge,
                                QStringLiteral("文件过大（超过 %1 MiB）").arg(maxBytes / (1024 * 1024))}};
    }
    // Reads of a regular file never wait; the flag only mattered for the open.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return RegularFile(fd, info.st_size);
}

// The moved-from object is left holding -1, so its destructor closes nothing.
RegularFile::RegularFile(RegularFile &&other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_size(other.m_size)
{
}

RegularFile::~RegularFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

qint64 RegularFile::read(char *buffer, qint64 capacity)
{
    for (;;) {
        const ssize_t count = ::read(m_fd, buffer, std::size_t(capacity));
        // Only EINTR is retried; any other failure returns -1 with errno still set for the caller.
        if (count >= 0 || errno != EINTR)
            return count;
    }
}

Expected<QByteArray, RegularFile::Error> RegularFile::readAll()
{
    // The size read at the open bounds the buffer; a file that grows meanwhile is read no further.
    QByteArray bytes(m_size, Qt::Uninitialized);
    qint64 done = 0;
    while (done < m_size) {
        const qint64 count = read(bytes.data() + done, m_size - done);
        if (count < 0)
            return Unexpected{systemError(errno)};
        // A file that shrank after the open ends early, and truncate keeps only the bytes actually
        // read.
        if (count == 0)
            break;
        done += count;
    }
    bytes.truncate(done);
    return bytes;
}
