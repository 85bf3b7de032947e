#pragma once

#include "services/SSHLaunchConfiguration.h"

#include <optional>

class Server;

// How a server becomes an ssh invocation. Pure: no file, keyring or network access.
namespace SSHCommandBuilder {

inline constexpr char sshPath[] = "/usr/bin/ssh";

// Whether the server or any of its jump hosts logs in with a stored password.
bool usesPassword(const Server &server);

// askPassPath is given when usesPassword(server); connectTimeout is in whole seconds and passed
// through unchecked. sshProgram is the client run for the server and for every jump host.
SSHLaunchConfiguration launchConfiguration(const Server &server, const std::optional<QString> &askPassPath,
                                           int connectTimeout,
                                           const QString &sshProgram = QString::fromLatin1(sshPath));

// The ssh that logs in to the server's last jump host (through the hops before it) without asking
// anything, and forwards its standard streams to the server's SSH port: the server's banner is
// the first line it prints. Empty when the server has no jump host.
SSHLaunchConfiguration bannerProbeConfiguration(const Server &server, int connectTimeout,
                                                const QString &sshProgram = QString::fromLatin1(sshPath));

} // namespace SSHCommandBuilder
