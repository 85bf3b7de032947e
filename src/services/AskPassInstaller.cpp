#include "services/AskPassInstaller.h"

#include "services/AtomicFileWriter.h"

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
    // ssh asks everything through this helper once it is forced to. The keyring's password answers
    // one question only: the password prompt of the ssh that Tidewick started for this server
    // (TIDEWICK_SSH_PID, set in that ssh's own process; its askpass is its direct child) for the
    // server's user, naming the server's host or the name ssh resolves it to. A jump host's ssh
    // inherits every variable here but has another pid, so its prompts, like every other question
    // (a message before a PAM prompt, a new password, a one-time code, a PIN, a key's passphrase),
    // go to the person in the terminal in ssh's own words, typed without echo; only ssh's yes/no
    // questions echo. The answer goes back to ssh on standard output.
    return QStringLiteral(R"SH(#!/bin/sh
user=$TIDEWICK_SSH_USER
own_password_prompt() {
    [ -n "$user" ] && [ -n "$TIDEWICK_SSH_PID" ] && [ "$PPID" = "$TIDEWICK_SSH_PID" ] || return 1
    [ -z "$SSH_ASKPASS_PROMPT" ] || return 1
    case "$1" in
    *"
"*) return 1 ;;
    "$user@"*"'s password: ") host=${1#"$user@"}; host=${host%"'s password: "} ;;
    "($user@"*") Password:"|"($user@"*") Password: ") host=${1#"($user@"}; host=${host%") Password:"*} ;;
    *) return 1 ;;
    esac
    [ "$host" = "$TIDEWICK_SSH_HOST" ] && return 0
    /usr/bin/ssh -G -- "$user@$TIDEWICK_SSH_HOST" 2>/dev/null | grep -qxF -e "hostname $host" -e "hostkeyalias $host"
}
if own_password_prompt "$1"; then
    exec /usr/bin/secret-tool lookup service "dev.kelvar.tidewick.password" account "$TIDEWICK_ACCOUNT"
fi
if [ "$SSH_ASKPASS_PROMPT" = none ]; then
    printf '%s\n' "$1" >/dev/tty
    exit 0
fi
echo=off
case "$SSH_ASKPASS_PROMPT:$1" in
confirm:*|*"(yes/no)? "|*"(yes/no/[fingerprint])? ") echo=on ;;
esac
if [ $echo = off ]; then
    saved=$(stty -g </dev/tty) || exit 1
    trap 'stty "$saved" </dev/tty; exit 1' HUP INT TERM
    stty -echo </dev/tty || exit 1
fi
printf '%s' "$1" >/dev/tty || exit 1
IFS= read -r answer </dev/tty
status=$?
if [ $echo = off ]; then
    stty "$saved" </dev/tty
    printf '\n' >/dev/tty
fi
[ $status -eq 0 ] || exit 1
printf '%s\n' "$answer")SH");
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
