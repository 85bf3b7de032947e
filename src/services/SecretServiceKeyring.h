#pragma once

#include "services/Keyring.h"

// The desktop keyring (Secret Service, through libsecret): one item per server in the default
// collection, attributes service = serviceName and account = Server::keyringAccount(id), which is
// what the askpass script looks up with secret-tool. Nothing is ever written anywhere else.
class SecretServiceKeyring final : public Keyring {
public:
    static constexpr char serviceName[] = "dev.kelvar.tidewick.password";

    Expected<void, KeychainError> save(const QUuid &server, const QString &password) override;
    std::optional<QString> password(const QUuid &server) const override;
    void remove(const QUuid &server) override;
};
