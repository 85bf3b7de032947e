#pragma once

#include <QString>

// Why the keyring refused a password. Shown behind "无法写入密钥环：".
struct KeychainError {
    enum class Kind {
        // No Secret Service answers on the session bus (none running, or no session bus at all).
        serviceUnavailable,
        // The service answered with an error of its own.
        failed,
    };

    Kind kind = Kind::failed;
    int code = 0;
    // The Secret Service's (or D-Bus's) own message; may be empty.
    QString message;

    QString description() const;
};
