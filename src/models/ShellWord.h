#pragma once

#include <QString>

// Words of command text that a person pastes into a shell, or that ssh hands to one (ProxyCommand):
// host, user and key path may come from a backup or an imported config, so a word the shell would
// split, expand or run is single-quoted.
namespace ShellWord {

// Letters and digits of ASCII and "@%+=:,./_-": nothing the shell treats specially.
bool isPlain(const QString &word);

// The word as is when it is plain, else single-quoted (an empty word becomes '').
QString quoted(const QString &word);

} // namespace ShellWord
