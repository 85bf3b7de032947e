#pragma once

#include "models/Expected.h"
#include "persistence/StoreError.h"

#include <QString>

#include <memory>

class ModelContainer;

namespace Persistence {

// $XDG_DATA_HOME/Tidewick/Tidewick.sqlite (by default ~/.local/share/Tidewick/Tidewick.sqlite).
QString defaultStoreLocation();

// The application's store, in its per-user file, or in memory only when asked.
Expected<std::unique_ptr<ModelContainer>, StoreError> makeContainer(bool inMemory);

// A store in the given file: created when missing (folder 0700, file 0600), migrated when older,
// refused untouched when damaged or newer.
Expected<std::unique_ptr<ModelContainer>, StoreError> openContainer(const QString &path);

} // namespace Persistence
