#pragma once

#include "models/Expected.h"

#include <QString>

// The askpass script through which ssh reads a server's password from the keyring without asking
// the user. It holds no secret: it looks the password up by the account in TIDEWICK_ACCOUNT, and
// only for the password prompt of the very ssh process started for that server (TIDEWICK_SSH_PID)
// and its user (TIDEWICK_SSH_USER at TIDEWICK_SSH_HOST). Every other question, from that ssh or
// from any other process that inherited the variables (a jump host's ssh), goes to the person in
// the terminal, so it is never answered with the password.
namespace AskPassInstaller {

// Why the script could not be written: the file-system path and the system's message.
struct Error {
    QString path;
    QString message;

    QString description() const { return path + QStringLiteral(": ") + message; }
};

// The script's text, without a newline after the last line.
QString scriptText();

// (Re)writes $XDG_DATA_HOME/Tidewick/askpass/askpass.sh atomically with mode 0700 (missing folders
// are created 0700) and returns its absolute path. Rewritten on every call, so a damaged or edited
// copy is repaired by the next connection.
Expected<QString, Error> ensureScript();

} // namespace AskPassInstaller
