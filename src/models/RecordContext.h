#pragma once

#include <QList>

class Record;
class Server;
class SessionRecord;

// What a record needs of the store that owns it: to report its changes, and to load a server's
// session history the first time somebody asks for it.
class RecordContext {
public:
    virtual void recordDidChange(Record &record) = 0;
    virtual QList<SessionRecord *> sessionsOf(const Server &server) = 0;

protected:
    ~RecordContext() = default;
};
