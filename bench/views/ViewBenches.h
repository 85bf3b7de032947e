#pragma once

// The window measurements of views_harness, one per view; each prints its figures with their
// goals and returns the process's exit code.
namespace ViewBenches {

int detail();
int palette();
int terminal(int runs);
int terminalWindows(int count);
int exportBackup(const char *file);
int importBackup(const char *file);

} // namespace ViewBenches
