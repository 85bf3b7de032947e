#pragma once

#include <QString>

// Shows a file in the desktop's file manager with the file selected; where no file manager
// answers on D-Bus, opens the folder that holds it.
namespace FileReveal {

void show(const QString &path);

} // namespace FileReveal
