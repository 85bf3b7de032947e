#pragma once

#include <QString>

// A leading "~" or "~/…" becomes $HOME; "~name" or "~name/…" becomes that user's home directory
// from the password database. Any other path, a relative one included, comes back unchanged, and
// so does "~name" for a user that does not exist.
QString expandTilde(const QString &path);
