#pragma once

#include "models/Expected.h"
#include "services/KeychainError.h"

#include <QString>

#include <optional>

// A server's password in the desktop keyring (Secret Service, through libsecret): one item per
// server in the default collection, attributes service = "dev.kelvar.tidewick.password" and
// account = the server's upper-case UUID. Nothing is ever written anywhere else. Main thread only.
namespace KeychainService {

inline constexpr char serviceName[] = "dev.kelvar.tidewick.password";

// Creates or replaces the item.
Expected<void, KeychainError> save(const QString &password, const QString &account);
// The stored password; nothing when there is none or it cannot be read.
std::optional<QString> password(const QString &account);
// Removes the item; a missing item or an unreachable keyring is not reported.
void remove(const QString &account);

} // namespace KeychainService
