#include "AskPassInstaller.h"

#include "AtomicFileWriter.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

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

} // namespace

QString scriptText()
{
    // ssh asks everything through this helper once it is forced to: the password, and also
    // whether to trust a host key it does not know yet. Only a password prompt is answered from
    // the keyring (ssh's own "user@host's password: ", or a server's "Password: "); every other
    // question is put, in ssh's own words, to the person in the terminal ssh runs in, and their
    // answer goes back to ssh. A key's passphrase is typed without echo, as ssh itself would ask.
    return QStringLiteral("#!/bin/sh\n"
                          "case \"$1\" in\n"
                          "*\"'s password: \"|\"Password:\"*|\"(\"*\") Password:\"*)\n"
                          "    exec /usr/bin/secret-tool lookup service \"dev.kelvar.tidewick.password\" "
                          "account \"$TIDEWICK_ACCOUNT\" ;;\n"
                          "esac\n"
                          "printf '%s' \"$1\" >/dev/tty || exit 1\n"
                          "case \"$1\" in *passphrase*) stty -echo </dev/tty ;; esac\n"
                          "IFS= read -r answer </dev/tty\n"
                          "status=$?\n"
                          "case \"$1\" in *passphrase*) stty echo </dev/tty; printf '\\n' >/dev/tty ;; esac\n"
                          "[ $status -eq 0 ] || exit 1\n"
                          "printf '%s\\n' \"$answer\"");
}

Expected<QString, Error> ensureScript()
{
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString folder =
        QDir::cleanPath(QDir(dataHome).absoluteFilePath(QStringLiteral("Tidewick/askpass")));
    if (auto made = makePrivatePath(folder); !made)
        return Unexpected{made.error()};

    // A reader (ssh's askpass child of an earlier connection) sees the old file or the new one,
    // never a partial one.
    const QString path = folder + QStringLiteral("/askpass.sh");
    if (auto written = AtomicFileWriter::write(path, scriptText().toUtf8(), S_IRWXU); !written)
        return Unexpected{Error{path, written.error()}};
    return path;
}

} // namespace AskPassInstaller
