#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// One run of the ssh client: the program, its whole argument vector (element 0 included, nothing
// quoted or split by a shell) and the variables that replace inherited ones of the same name.
struct SSHLaunchConfiguration {
    QString executable;
    QStringList arguments;
    QMap<QString, QString> environment;
    // When set, the child also gets this variable holding its own process id, known only after
    // the fork: the askpass helper compares it with its parent to tell the ssh that was started
    // for the server from any other process that inherited the environment (a jump host's ssh).
    QString ownPidVariable = {};
};
