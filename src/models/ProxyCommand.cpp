#include "models/ProxyCommand.h"

#include "models/Server.h"
#include "models/ShellWord.h"
#include "models/TildeExpansion.h"

#include <QStringList>

#include <optional>

namespace ProxyCommand {

namespace {

struct Style {
    QString program;
    std::optional<int> connectTimeout;
    bool askPassVariables = false;
    bool batchMode = false;
};

// Text that the ssh running the command must pass on unchanged: it would read "%" as a token.
QString literal(QString text)
{
    return text.replace(QLatin1Char('%'), QStringLiteral("%%"));
}

QString word(const QString &text)
{
    return literal(ShellWord::quoted(text));
}

QStringList askPassWords(const Server &hop)
{
    if (hop.authMode() != AuthMode::password) {
        return {QStringLiteral("/usr/bin/env"),      QStringLiteral("-u"),
                QStringLiteral("TIDEWICK_SSH_PID"),  QStringLiteral("-u"),
                QStringLiteral("TIDEWICK_ACCOUNT"),  QStringLiteral("-u"),
                QStringLiteral("TIDEWICK_SSH_USER"), QStringLiteral("-u"),
                QStringLiteral("TIDEWICK_SSH_HOST")};
    }
    // The shell that ssh starts for this command execs env, which execs the hop's ssh: "$$" is
    // that ssh's own pid, the parent of the askpass helper it runs.
    return {QStringLiteral("/usr/bin/env"), QStringLiteral("TIDEWICK_SSH_PID=$$"),
            word(QStringLiteral("TIDEWICK_ACCOUNT=") + hop.keyringAccount()),
            word(QStringLiteral("TIDEWICK_SSH_USER=") + hop.username()),
            word(QStringLiteral("TIDEWICK_SSH_HOST=") + hop.host())};
}

// The command of chain[index], run by the ssh of `next`, forwarding its standard streams to next.
QString hopCommand(const Style &style, const QList<Server *> &chain, qsizetype index, const Server &next)
{
    const Server &hop = *chain.at(index);
    QStringList words;
    if (style.askPassVariables)
        words << askPassWords(hop);
    words << word(style.program) << QStringLiteral("-p") << QString::number(hop.port());
    if (style.connectTimeout)
        words << QStringLiteral("-o")
              << QStringLiteral("ConnectTimeout=") + QString::number(*style.connectTimeout);
    if (style.batchMode)
        words << QStringLiteral("-o") << QStringLiteral("BatchMode=yes");
    const std::optional<QString> keyPath = hop.privateKeyPath();
    if (hop.authMode() == AuthMode::keyAgent && keyPath && !keyPath->isEmpty())
        words << QStringLiteral("-i") << word(expandTilde(*keyPath));
    if (index > 0) {
        // One level deeper: its own text passes through this hop's ssh once more.
        const QString inner = hopCommand(style, chain, index - 1, hop);
        words << QStringLiteral("-o") << word(QStringLiteral("ProxyCommand=") + inner);
    }
    words << QStringLiteral("-W");
    if (ShellWord::isPlain(next.host()))
        words << QStringLiteral("'[%h]:%p'");
    else
        words << word(QLatin1Char('[') + next.host() + QLatin1Char(']')) + QStringLiteral(":%p");
    words << QStringLiteral("--") << word(hop.username() + QLatin1Char('@') + hop.host());
    return words.join(QLatin1Char(' '));
}

QString command(const Style &style, const QList<Server *> &chain, const Server &target)
{
    if (chain.isEmpty())
        return {};
    return hopCommand(style, chain, chain.size() - 1, target);
}

} // namespace

QString forLaunch(const QList<Server *> &chain, const Server &target, const QString &sshProgram,
                  int connectTimeout, bool askPassVariables)
{
    return command({sshProgram, connectTimeout, askPassVariables}, chain, target);
}

QString forProbe(const QList<Server *> &chain, const Server &next, const QString &sshProgram,
                 int connectTimeout)
{
    return command({sshProgram, connectTimeout, false, true}, chain, next);
}

QString forCopy(const QList<Server *> &chain, const Server &target)
{
    return command({QStringLiteral("ssh"), std::nullopt, false}, chain, target);
}

} // namespace ProxyCommand
