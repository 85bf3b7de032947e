#pragma once

// The backup and ~/.ssh/config services for a terminal and for scripts, without a display:
//   tidewick export FILE
//   tidewick import FILE [--yes]
//   tidewick import-ssh-config [--yes]
//   tidewick --help | --version
// Same services, texts and store file as the windows. Exit status 0 on success, 1 on any failure
// or a declined confirmation (the reason on standard error), 2 for arguments it does not know.
namespace CommandLine {

// Whether the arguments name a command (or ask for help or the version) rather than start the
// window, which takes Qt's own options, all beginning with "-".
bool isCommand(int argc, char **argv);

int run(int &argc, char **argv);

} // namespace CommandLine
