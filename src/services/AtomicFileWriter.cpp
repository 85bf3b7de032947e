#include "services/AtomicFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AtomicFileWriter {

namespace {

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Every byte, or the error of the write that stopped short (a full disk reports ENOSPC here).
int writeAll(int fd, QByteArrayView bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, std::size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return errno;
        if (written == 0)
            return ENOSPC;
        done += written;
    }
    return 0;
}

// Where the bytes of a write through links go: the path itself, or the end of the chain of links
// that starts there (a link to a name not yet taken leads to a new file).
Expected<QString, QString> linkTarget(const QString &path)
{
    QString current = QFileInfo(path).absoluteFilePath();
    // As many links as the system itself follows before it gives up with ELOOP.
    for (int links = 0; links <= 40; ++links) {
        struct stat info {};
        if (::lstat(QFile::encodeName(current).constData(), &info) != 0) {
            if (errno == ENOENT)
                return current;
            return Unexpected{systemReason(errno)};
        }
        if (S_ISREG(info.st_mode))
            return current;
        if (S_ISDIR(info.st_mode))
            return Unexpected{QStringLiteral("这是一个文件夹，不是文件")};
        if (!S_ISLNK(info.st_mode))
            return Unexpected{QStringLiteral("这不是普通文件（可能是管道或设备），不能写入")};
        QByteArray target(PATH_MAX, Qt::Uninitialized);
        const ssize_t length =
            ::readlink(QFile::encodeName(current).constData(), target.data(), target.size());
        if (length < 0)
            return Unexpected{systemReason(errno)};
        target.truncate(length);
        // A relative target is read from the link's own folder.
        current = QFileInfo(current).absoluteDir().absoluteFilePath(QFile::decodeName(target));
    }
    return Unexpected{systemReason(ELOOP)};
}

} // namespace

Expected<void, QString> writeThroughLinks(const QString &path, QByteArrayView bytes, mode_t mode)
{
    auto target = linkTarget(path);
    if (!target)
        return Unexpected{target.error()};
    return write(*target, bytes, mode);
}

Expected<void, QString> write(const QString &path, QByteArrayView bytes, mode_t mode)
{
    const QFileInfo target(path);
    const QString folder = target.absolutePath();
    QByteArray temporary =
        QFile::encodeName(folder + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return Unexpected{systemReason(errno)};

    int error = ::fchmod(fd, mode) == 0 ? 0 : errno;
    if (error == 0)
        error = writeAll(fd, bytes);
    // A file system that delays allocation reports the missing room only here.
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0 && errno != EINTR)
        error = errno;
    if (error == 0 &&
        ::rename(temporary.constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.constData());
        return Unexpected{systemReason(error)};
    }
    // The rename itself reaches the disk with the folder.
    const int folderFD = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFD >= 0) {
        ::fsync(folderFD);
        ::close(folderFD);
    }
    return {};
}

} // namespace AtomicFileWriter
