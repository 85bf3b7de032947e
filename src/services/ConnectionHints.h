#pragma once

#include "AuthMode.h"

#include <QString>

#include <optional>

// Recognises the ssh client's common failures in terminal output and names what to check, in one
// short Chinese line.
namespace ConnectionHints {

// The first matching rule decides; nothing when no rule matches.
std::optional<QString> message(const QString &output, AuthMode authMode);

} // namespace ConnectionHints
