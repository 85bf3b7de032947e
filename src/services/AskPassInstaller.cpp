#include "AskPassInstaller.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AskPassInstaller {

namespace {

Unexpected<Error> failure(const QString &path)
{
    return Unexpected{Error{path, QString::fromLocal8Bit(std::strerror(errno))}};
}

// Creates each missing folder of the path with mode 0700; folders that exist are left as they are.
Expected<void, Error> makePrivatePath(const QString &path)
{
    QString partial;
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        partial += QLatin1Char('/') + part;
        const QByteArray name = QFile::encodeName(partial);
        if (::mkdir(name.constData(), S_IRWXU) != 0 && errno != EEXIST)
            return failure(partial);
    }
    return {};
}

bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.constData() + done, std::size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

} // namespace

QString scriptText()
{
    return QStringLiteral("#!/bin/sh\n"
                          "exec /usr/bin/secret-tool lookup service \"dev.kelvar.tidewick.password\" "
                          "account \"$TIDEWICK_ACCOUNT\"");
}

Expected<QString, Error> ensureScript()
{
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString folder =
        QDir::cleanPath(QDir(dataHome).absoluteFilePath(QStringLiteral("Tidewick/askpass")));
    if (auto made = makePrivatePath(folder); !made)
        return Unexpected{made.error()};

    // A reader (ssh's askpass child of an earlier connection) sees the old file or the new one,
    // never a partial one: the text goes to a temporary file that is renamed over the script.
    const QString path = folder + QStringLiteral("/askpass.sh");
    QByteArray temporary = QFile::encodeName(folder + QStringLiteral("/.askpass.sh.XXXXXX"));
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return failure(folder);
    bool done = writeAll(fd, scriptText().toUtf8()) && ::fchmod(fd, S_IRWXU) == 0 && ::fsync(fd) == 0;
    int error = done ? 0 : errno;
    ::close(fd);
    if (done && ::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0) {
        done = false;
        error = errno;
    }
    if (!done) {
        ::unlink(temporary.constData());
        errno = error;
        return failure(path);
    }
    return path;
}

} // namespace AskPassInstaller
