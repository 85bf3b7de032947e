#pragma once

#include "models/AuthMode.h"

#include <QString>

#include <optional>

class Server;

// Recognises the ssh client's common failures in terminal output and names what to check, in one
// short Chinese line.
namespace ConnectionHints {

// The first matching rule decides; nothing when no rule matches.
std::optional<QString> message(const QString &output, AuthMode authMode);

// For a connection to the server: a failing line of ssh's output that names one of its jump hosts
// ("connect to host H port P:", "user@H:", "hostname H:") earns that hop's hint, with the hop's own
// authentication mode, as "跳板机「name」：<hint>"; everything else is the server's own.
std::optional<QString> message(const QString &output, const Server &server);

} // namespace ConnectionHints
