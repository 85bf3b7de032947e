/*
 * Expands a leading tilde the way a shell does. A bare tilde uses $HOME. A named tilde looks up
 * that user's home directory with the reentrant password-database call.
 */
#include "models/TildeExpansion.h"

#include <pwd.h>
#include <unistd.h>

#include <optional>
#include <vector>

namespace {

std::optional<QString> homeOf(const QString &user)
{
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when it has no fixed limit; a 16384-byte buffer is used in that case.
    std::vector<char> buffer(size > 0 ? std::size_t(size) : 16384);
    passwd entry{};
    passwd *found = nullptr;
    // A non-zero result is an error, and zero with found still null means no such user; both give
    // nullopt.
    if (::getpwnam_r(user.toLocal8Bit().constData(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
        !found)
        return std::nullopt;
    return QString::fromLocal8Bit(found->pw_dir);
}

} // namespace

QString expandTilde(const QString &path)
{
    if (!path.startsWith(QLatin1Char('~')))
        return path;
    const qsizetype slash = path.indexOf(QLatin1Char('/'));
    // For "~bob/keys", slash is 4, so user is mid(1, 3) = "bob" and rest is "/keys". For "~bob"
    // alone, mid(1, -1) takes everything after the tilde.
    const QString user = path.mid(1, slash < 0 ? -1 : slash - 1);
    const QString rest = slash < 0 ? QString() : path.mid(slash);
    if (user.isEmpty())
        return qEnvironmentVariable("HOME") + rest;
    const std::optional<QString> home = homeOf(user);
    // For an unknown user the path comes back exactly as given.
    return home ? *home + rest : path;
}
