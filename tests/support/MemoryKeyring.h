#pragma once

#include "services/Keyring.h"

#include <QHash>

// The keyring for tests whose subject is not the keyring: passwords in memory, no Secret Service
// and no D-Bus needed. The real keyring has tests of its own (tst_keychainservice and the
// askpass and password login tests, against the test's own Secret Service).
class MemoryKeyring final : public Keyring {
public:
    Expected<void, KeychainError> save(const QUuid &server, const QString &password) override
    {
        if (m_refusal)
            return Unexpected{*m_refusal};
        m_passwords.insert(server, password);
        return {};
    }
    std::optional<QString> password(const QUuid &server) const override
    {
        if (m_refusal || !m_passwords.contains(server))
            return std::nullopt;
        return m_passwords.value(server);
    }
    void remove(const QUuid &server) override
    {
        if (!m_refusal)
            m_passwords.remove(server);
    }

    // From now on it answers as a keyring that cannot be reached or refuses: saves fail with
    // this error, reads find nothing, removals do nothing.
    void refuse(const KeychainError &error) { m_refusal = error; }

private:
    QHash<QUuid, QString> m_passwords;
    std::optional<KeychainError> m_refusal;
};
