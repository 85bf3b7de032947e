#pragma once

#include "SSHLaunchConfiguration.h"

#include <optional>

class Server;

// How a server becomes an ssh invocation. Pure: no file, keyring or network access.
namespace SSHCommandBuilder {

inline constexpr char sshPath[] = "/usr/bin/ssh";

// askPassPath is given only for password servers; connectTimeout is in whole seconds and passed
// through unchecked.
SSHLaunchConfiguration launchConfiguration(const Server &server, const std::optional<QString> &askPassPath,
                                           int connectTimeout);

} // namespace SSHCommandBuilder
