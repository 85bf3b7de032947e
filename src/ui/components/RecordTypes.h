#pragma once

#include "models/Server.h"
#include "models/ServerGroup.h"
#include "models/SessionRecord.h"
#include "models/Tag.h"

#include <QtQml/qqmlregistration.h>

// The records as QML types, so that a view says `required property Server server` and QML checks
// what it is handed. They are declared here, not beside the records, because the models layer
// stays QtCore only. QML never makes a record: the store does. (The records are not `final`: Qt's
// registration names a subclass of every type it could construct, even one QML may not create.)

struct ServerForeign {
    Q_GADGET
    QML_FOREIGN(Server)
    QML_NAMED_ELEMENT(Server)
    QML_UNCREATABLE("Servers are made by the store.")
};

struct ServerGroupForeign {
    Q_GADGET
    QML_FOREIGN(ServerGroup)
    QML_NAMED_ELEMENT(ServerGroup)
    QML_UNCREATABLE("Groups are made by the store.")
};

struct TagForeign {
    Q_GADGET
    QML_FOREIGN(Tag)
    QML_NAMED_ELEMENT(Tag)
    QML_UNCREATABLE("Tags are made by the store.")
};

struct SessionRecordForeign {
    Q_GADGET
    QML_FOREIGN(SessionRecord)
    QML_NAMED_ELEMENT(SessionRecord)
    QML_UNCREATABLE("Session records are made by the store.")
};
