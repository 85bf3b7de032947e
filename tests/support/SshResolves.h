#pragma once

#include <QHash>
#include <QProcess>
#include <QStringList>

#include <optional>

// The options ssh itself would use for a host, as `ssh -G ARGUMENTS` prints them (it connects
// nowhere): each key in lower case with its first value, as ssh takes the first (IdentityFile
// included).
inline std::optional<QHash<QString, QString>> sshResolves(const QStringList &arguments)
{
    QProcess ssh;
    ssh.start(QStringLiteral("ssh"), QStringList{QStringLiteral("-G")} + arguments);
    if (!ssh.waitForFinished(10000) || ssh.exitStatus() != QProcess::NormalExit || ssh.exitCode() != 0)
        return std::nullopt;
    QHash<QString, QString> options;
    for (const QString &line : QString::fromUtf8(ssh.readAllStandardOutput()).split(u'\n')) {
        const QString key = line.section(u' ', 0, 0);
        if (!key.isEmpty() && !options.contains(key))
            options.insert(key, line.section(u' ', 1));
    }
    return options;
}
