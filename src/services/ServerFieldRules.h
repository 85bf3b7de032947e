#pragma once

#include <QStringView>

// What a field of a server read from a file (a backup, ~/.ssh/config) may hold before it is
// stored and later handed to ssh, copied or printed. Limits sit far above any real server's
// values, so only crafted or broken files reach them.
namespace ServerFieldRules {

inline constexpr qsizetype maxHostLength = 255; // a DNS name has at most 255 octets
inline constexpr qsizetype maxUsernameLength = 256;
inline constexpr qsizetype maxKeyPathLength = 4096; // PATH_MAX
inline constexpr qsizetype maxNameLength = 1024;

// NUL and the other C0 controls, DEL and the C1 controls: a NUL cuts a host short in one place
// and not another, and escape sequences act on the terminal that prints them. Also the invisible
// bidirectional controls, which make a host read in another order than ssh gets it
// ("\u202Emoc.elpmaxe" shows as example.com), and the line and paragraph separators.
bool isControlCharacter(char16_t c);
bool hasControlCharacter(QStringView text);

} // namespace ServerFieldRules
