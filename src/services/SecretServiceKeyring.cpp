// GLib before Qt: GDBus headers use "signals" as a name, which Qt defines as a keyword.
#include <libsecret/secret.h>

#include "services/SecretServiceKeyring.h"

#include "models/Server.h"

#include <memory>

namespace {

// One string serves as both the schema name and the value of the "service" attribute that every
// call below passes.
constexpr const char *serviceName = SecretServiceKeyring::serviceName;

// Items are matched on their attributes only, so that the askpass script's secret-tool lookup
// (which knows no schema) finds what save wrote.
const SecretSchema *schema()
{
    // Built once, on first use. The attribute list ends with the null-named entry, and the
    // trailing reserved fields stay null.
    static const SecretSchema passwordSchema = {
        serviceName,
        SECRET_SCHEMA_DONT_MATCH_NAME,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    };
    return &passwordSchema;
}

struct ErrorDeleter {
    void operator()(GError *error) const { g_error_free(error); }
};
using ErrorPointer = std::unique_ptr<GError, ErrorDeleter>;

// Decides between serviceUnavailable and failed. Unavailable means no bus, no owner for the
// service's name, or a failed activation; any other D-Bus error, and any non-GIO, non-D-Bus error,
// is an ordinary failure.
bool isUnavailable(const GError &error)
{
    if (error.domain == G_IO_ERROR)
        return true; // no session bus to talk to
    if (error.domain != G_DBUS_ERROR)
        return false;
    switch (error.code) {
    case G_DBUS_ERROR_SERVICE_UNKNOWN:
    case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
    case G_DBUS_ERROR_NO_SERVER:
    case G_DBUS_ERROR_DISCONNECTED:
    case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
    case G_DBUS_ERROR_SPAWN_CHILD_EXITED:
    case G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND:
    case G_DBUS_ERROR_SPAWN_FAILED:
        return true;
    default:
        return false;
    }
}

KeychainError keychainError(const GError &error)
{
    KeychainError result;
    result.kind =
        isUnavailable(error) ? KeychainError::Kind::serviceUnavailable : KeychainError::Kind::failed;
    result.code = error.code;
    // A null GError message becomes an empty string.
    result.message = QString::fromUtf8(error.message ? error.message : "");
    return result;
}

} // namespace

Expected<void, KeychainError> SecretServiceKeyring::save(const QUuid &server, const QString &password)
{
    const QString account = Server::keyringAccount(server);
    const QByteArray accountBytes = account.toUtf8();
    // The label is only what keyring managers display; lookup goes by the two attributes.
    const QByteArray label = QStringLiteral("Tidewick 服务器 %1 的密码").arg(account).toUtf8();
    QByteArray secret = password.toUtf8();
    GError *raw = nullptr;
    const gboolean stored = secret_password_store_sync(
        schema(), SECRET_COLLECTION_DEFAULT, label.constData(), secret.constData(), nullptr, &raw, "service",
        serviceName, "account", accountBytes.constData(), nullptr);
    // Overwrites this UTF-8 copy of the password once the store has returned. Copies made
    // elsewhere are not touched.
    secret.fill('\0');
    // Takes ownership of the GError, so it is freed on every return path below.
    ErrorPointer error(raw);
    if (error)
        return Unexpected{keychainError(*error)};
    // The store reported failure without a GError. The result is then code 0 and an empty message.
    if (!stored)
        return Unexpected{KeychainError{KeychainError::Kind::failed, 0, {}}};
    return {};
}

std::optional<QString> SecretServiceKeyring::password(const QUuid &server) const
{
    const QByteArray accountBytes = Server::keyringAccount(server).toUtf8();
    GError *raw = nullptr;
    gchar *secret = secret_password_lookup_sync(schema(), nullptr, &raw, "service", serviceName, "account",
                                                accountBytes.constData(), nullptr);
    ErrorPointer error(raw);
    // A missing item and a failed lookup both give nothing, so callers cannot tell them apart.
    if (error || !secret)
        return std::nullopt;
    std::optional<QString> result;
    // A stored secret that is not valid UTF-8 is treated as absent, yet it is still freed below.
    if (g_utf8_validate(secret, -1, nullptr))
        result = QString::fromUtf8(secret);
    secret_password_free(secret);
    return result;
}

void SecretServiceKeyring::remove(const QUuid &server)
{
    const QByteArray accountBytes = Server::keyringAccount(server).toUtf8();
    GError *raw = nullptr;
    secret_password_clear_sync(schema(), nullptr, &raw, "service", serviceName, "account",
                               accountBytes.constData(), nullptr);
    // Errors from removal are dropped: remove reports nothing, whether the item existed or not.
    // g_clear_error frees the error and resets the pointer.
    g_clear_error(&raw);
}
