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
};
