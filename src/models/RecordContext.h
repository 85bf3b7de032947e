#pragma once

#include <QList>
#include <QString>

#include <optional>

class Record;
class Server;
class SessionRecord;

// What a record needs of the store that owns it: to report its changes, and to load a server's
// session history and note the first time somebody asks for them.
class RecordContext {
public:
    virtual void recordDidChange(Record &record) = 0;
    virtual QList<SessionRecord *> sessionsOf(const Server &server) = 0;
    // The note the store holds for the server; nullopt when it cannot be read.
    virtual std::optional<QString> storedNotes(const Server &server) = 0;

protected:
    ~RecordContext() = default;
};
