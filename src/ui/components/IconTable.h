#pragma once

#include <QIcon>
#include <QString>

// The one table of symbol names used by the views ("server.rack", "magnifyingglass", …): each maps
// to an Adwaita symbolic icon of the desktop's theme or to one of the project's own small SVGs.
namespace IconTable {

// The icon for a symbol name; a null icon for a name the table does not know.
QIcon icon(const QString &symbolName);

// Whether the table knows the name (every name a view uses must be in it).
bool knows(const QString &symbolName);

// Every symbol name in the table.
QStringList symbolNames();

} // namespace IconTable
