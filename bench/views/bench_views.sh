#!/usr/bin/env bash
# The views in the real main window under Xvfb, with Qt Quick's software renderer:
#   - server detail: selection change to its frame, and a 100 KB note to its frame;
#   - command palette: keystroke to the frame with the new results; Ctrl+N to the editor's frame;
#   - terminal pane: Ctrl+Enter to the first remote byte drawn, sshd on 127.0.0.1, beside xterm
#     running the same ssh;
#   - terminal windows: Ctrl+Shift+Enter to a new window's first frame, and the resident memory
#     each of ten windows adds;
#   - settings: backup export and import of 10,000 servers with 100,000 session records, beside
#     the backup service alone, and the longest gap between frames meanwhile.
# xterm is only a benchmark peer: installed here when missing (as root), else skipped.
set -uo pipefail

harness="@CMAKE_CURRENT_BINARY_DIR@/views_harness"
runs=${VIEWS_BENCH_RUNS:-7}
work=$(mktemp -d)
source "@CMAKE_CURRENT_SOURCE_DIR@/support/bench_session.sh"
trap 'stop_display; rm -rf "$work"' EXIT

start_display

# Each part in its own process; Qt's messages go to a log shown only when a part fails.
status=0
part() {
    if ! "$harness" "$@" 2>"$work/messages"; then
        echo "(views_harness $1 failed:)"
        tail -n 20 "$work/messages"
        status=1
    fi
}

part detail
part palette
install_peer xterm
part terminal "$runs"
part windows 10
part export "$work/backup.json"
[[ -s $work/backup.json ]] && part import "$work/backup.json"
exit "$status"
