#pragma once

#include "ui/editor/FormSnapshot.h"

#include <QStringList>

class Keyring;
class ModelContext;
class Server;
class ServerGroup;

// Turns the editor's form into a new or updated server with its group, tags and keyring
// password. The form must have passed the editor's checks for anything to be written.
namespace ServerSave {

struct Request {
    FormSnapshot form;
    bool hadStoredPassword = false;
    Server *server = nullptr;            // the server edited; null for a new one
    ServerGroup *createdGroup = nullptr; // a group made inline, maybe not yet in a query
    ModelContext *context = nullptr;
    Keyring *keyring = nullptr; // where the password goes
    bool force = false;         // saving despite the warnings
};

struct Outcome {
    enum class Kind { saved, warnings, failed };
    Kind kind = Kind::failed;
    QString message;          // the footer error, or the warnings joined by line breaks
    Server *server = nullptr; // the saved record
    QString finalName;
};

// Soft problems that ask for confirmation: a missing key file, another server of that name.
QStringList warnings(const QString &finalName, const QString &keyPath, const Server *editing,
                     ModelContext *context);

// The server of that id, or null (a null id too).
Server *serverWithID(const QUuid &id, ModelContext *context);

Outcome save(const Request &request);

} // namespace ServerSave
