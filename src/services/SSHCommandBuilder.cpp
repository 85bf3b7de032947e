/*
 * Turns a Server and its jump chain into ssh arguments and environment variables.
 * launchConfiguration builds the interactive login, and bannerProbeConfiguration builds a
 * noninteractive ssh -W through the last jump host. Both pass the program as argument zero and the
 * timeout as ConnectTimeout. Both add -i only for key-agent logins with a non-empty key path, and
 * both leave the earlier hops to a ProxyCommand built by ProxyCommand, which makes them set SHELL
 * to /bin/sh. Password logins are served by an askpass helper whose path the caller supplies.
 */
#include "services/SSHCommandBuilder.h"

#include "models/ProxyCommand.h"
#include "models/Server.h"
#include "models/TildeExpansion.h"

#include <algorithm>

namespace SSHCommandBuilder {

bool usesPassword(const Server &server)
{
    // The server itself or any hop decides: a key-agent server behind a password hop still needs
    // the helper.
    const QList<Server *> chain = server.jumpChain();
    return server.authMode() == AuthMode::password ||
           std::any_of(chain.cbegin(), chain.cend(),
                       [](const Server *hop) { return hop->authMode() == AuthMode::password; });
}

SSHLaunchConfiguration launchConfiguration(const Server &server, const std::optional<QString> &askPassPath,
                                           int connectTimeout, const QString &sshProgram)
{
    SSHLaunchConfiguration configuration{sshProgram, {}, {}};
    QStringList &arguments = configuration.arguments;
    // -tt forces a terminal even when ssh has no local one; the program also goes in the
    // configuration's own field.
    arguments << sshProgram << QStringLiteral("-tt") << QStringLiteral("-p") << QString::number(server.port())
              << QStringLiteral("-o") << QStringLiteral("ConnectTimeout=") + QString::number(connectTimeout);

    const std::optional<QString> keyPath = server.privateKeyPath();
    // Password and other modes never get -i, and an empty path counts as no key; a non-empty path
    // is tilde-expanded before ssh sees it.
    if (server.authMode() == AuthMode::keyAgent && keyPath && !keyPath->isEmpty())
        arguments << QStringLiteral("-i") << expandTilde(*keyPath);

    const QList<Server *> chain = server.jumpChain();
    // The hops are not given to ssh as -J: all of them go into the ProxyCommand, which is also
    // told whether a helper path was given.
    if (!chain.isEmpty()) {
        arguments << QStringLiteral("-o")
                  << QStringLiteral("ProxyCommand=") + ProxyCommand::forLaunch(chain, server, sshProgram,
                                                                               connectTimeout,
                                                                               askPassPath.has_value());
        // ssh runs the ProxyCommand with $SHELL, which must be a POSIX shell ("$$", quoting).
        configuration.environment.insert(QStringLiteral("SHELL"), QStringLiteral("/bin/sh"));
    }

    // Host and user may come from a backup or an imported config: after "--" a destination that
    // starts with "-" is still a destination, never an option.
    arguments << QStringLiteral("--") << server.username() + QLatin1Char('@') + server.host();

    // These variables are set for every launch, whatever the server's mode.
    configuration.environment.insert(QStringLiteral("TERM"), QStringLiteral("xterm-256color"));
    configuration.environment.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
    // force makes ssh use the helper even with a terminal attached, which -tt always gives here,
    // so no prompt reaches the terminal.
    if (askPassPath) {
        configuration.environment.insert(QStringLiteral("SSH_ASKPASS"), *askPassPath);
        configuration.environment.insert(QStringLiteral("SSH_ASKPASS_REQUIRE"), QStringLiteral("force"));
    }
    // Only the server's own password login is described to the helper; hops with passwords get the
    // helper path but none of these variables from this method.
    if (server.authMode() == AuthMode::password && askPassPath) {
        configuration.environment.insert(QStringLiteral("TIDEWICK_ACCOUNT"), server.keyringAccount());
        // What the helper needs to answer only this ssh's own password prompt for this login.
        configuration.environment.insert(QStringLiteral("TIDEWICK_SSH_USER"), server.username());
        configuration.environment.insert(QStringLiteral("TIDEWICK_SSH_HOST"), server.host());
        // Names the variable that is to hold this ssh's own process id; it is left unset for every
        // other mode.
        configuration.ownPidVariable = QStringLiteral("TIDEWICK_SSH_PID");
    }
    return configuration;
}

SSHLaunchConfiguration bannerProbeConfiguration(const Server &server, int connectTimeout,
                                                const QString &sshProgram)
{
    const QList<Server *> chain = server.jumpChain();
    // A default-constructed configuration tells the caller that no probe applies, since a direct
    // server needs no jump host.
    if (chain.isEmpty())
        return {};
    // The probe logs in to the last hop with that hop's port, key and user; the target's host and
    // port appear only in -W.
    const Server &lastHop = *chain.constLast();
    SSHLaunchConfiguration configuration{sshProgram, {}, {}};
    QStringList &arguments = configuration.arguments;
    // BatchMode=yes makes ssh fail instead of prompting, so a hop that needs a password ends the
    // probe.
    arguments << sshProgram << QStringLiteral("-o") << QStringLiteral("BatchMode=yes") << QStringLiteral("-o")
              << QStringLiteral("ConnectTimeout=") + QString::number(connectTimeout) << QStringLiteral("-p")
              << QString::number(lastHop.port());
    const std::optional<QString> keyPath = lastHop.privateKeyPath();
    if (lastHop.authMode() == AuthMode::keyAgent && keyPath && !keyPath->isEmpty())
        arguments << QStringLiteral("-i") << expandTilde(*keyPath);
    // With one hop, the last hop is reached directly. With more, every hop before it goes in the
    // ProxyCommand: for a chain a, b, c, the ProxyCommand reaches c through a and b, and this ssh
    // logs in to c.
    if (chain.size() > 1) {
        arguments << QStringLiteral("-o")
                  << QStringLiteral("ProxyCommand=") + ProxyCommand::forProbe(chain.first(chain.size() - 1),
                                                                              lastHop, sshProgram,
                                                                              connectTimeout);
        configuration.environment.insert(QStringLiteral("SHELL"), QStringLiteral("/bin/sh"));
    }
    // Not through a shell: the brackets keep a host with ":" whole, nothing else is read in it.
    arguments << QStringLiteral("-W")
              << QLatin1Char('[') + server.host() + QStringLiteral("]:") + QString::number(server.port())
              << QStringLiteral("--") << lastHop.username() + QLatin1Char('@') + lastHop.host();
    // Nothing may ask: no askpass helper even where a desktop would offer one.
    configuration.environment.insert(QStringLiteral("SSH_ASKPASS_REQUIRE"), QStringLiteral("never"));
    // Unlike the launch, no TERM or LANG is set, and only SHELL (for a ProxyCommand) and the
    // askpass ban are added.
    return configuration;
}

} // namespace SSHCommandBuilder
