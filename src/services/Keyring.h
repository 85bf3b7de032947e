#pragma once

#include "models/Expected.h"
#include "services/KeychainError.h"

#include <QString>
#include <QUuid>

#include <optional>

// Where a server's password lives, one per server, named by the server's id; never in our own
// files. The application keeps them in the desktop keyring (SecretServiceKeyring); tests whose
// subject is not the keyring use the in-memory one of tests/support/MemoryKeyring.h. The views
// reach it through the store (AppStore::keyring). Main thread only.
class Keyring {
public:
    Keyring() = default;
    Keyring(const Keyring &) = delete;
    Keyring &operator=(const Keyring &) = delete;
    virtual ~Keyring() = default;

    // Creates or replaces the server's password.
    virtual Expected<void, KeychainError> save(const QUuid &server, const QString &password) = 0;
    // The stored password; nothing when there is none or it cannot be read.
    virtual std::optional<QString> password(const QUuid &server) const = 0;
    // Removes it; a missing password or an unreachable keyring is not reported.
    virtual void remove(const QUuid &server) = 0;
};
