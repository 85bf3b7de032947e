#pragma once

#include "models/Expected.h"

#include <QByteArrayView>
#include <QString>

#include <sys/types.h>

// Replaces a file as a whole or not at all: the bytes go to a temporary file in the same folder,
// every write is checked, the file is flushed to disk and only then renamed over the target. When
// anything fails (a full disk, a folder without write access) the temporary file is removed and
// whatever was at the target before is left exactly as it was.
namespace AtomicFileWriter {

// The system's reason for a failure, as the user reads it after the caller's prefix.
Expected<void, QString> write(const QString &path, QByteArrayView bytes, mode_t mode);

// The same for a file whose name a person gave (an export, the settings): a symbolic link is
// followed and the file it leads to is replaced, so the link stays a link; a device, a FIFO or a
// folder is refused with the reason, and never replaced by a file (as root, replacing the
// /dev/null a link leads to would break the system).
Expected<void, QString> writeThroughLinks(const QString &path, QByteArrayView bytes, mode_t mode);

} // namespace AtomicFileWriter
