#!/usr/bin/env bash
# The views in the real main window under Xvfb, with Qt Quick's software renderer:
#   - server detail: selection change to its frame, and a 100 KB note to its frame;
#   - command palette: keystroke to the frame with the new results; Ctrl+N to the editor's frame;
#   - terminal pane: Ctrl+Enter to the first remote byte drawn, sshd on 127.0.0.1, beside xterm
#     running the same ssh;
#   - settings: backup export and import of 10,000 servers with 100,000 session records, beside
#     the backup service alone, and the longest gap between frames meanwhile.
# xterm is only a benchmark peer: installed here when missing (as root), else skipped.
set -uo pipefail

harness="@CMAKE_CURRENT_BINARY_DIR@/views_harness"
runs=${VIEWS_BENCH_RUNS:-7}
work=$(mktemp -d)
trap 'kill "$xvfb_pid" 2>/dev/null; rm -rf "$work"' EXIT

install_peer() {
    command -v "$1" >/dev/null && return 0
    if [[ $(id -u) -ne 0 ]]; then
        echo "($1 is not installed and this is not root: the comparison is skipped)"
        return 1
    fi
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$1" >/dev/null 2>&1 ||
        { echo "($1 did not install: the comparison is skipped)"; return 1; }
}

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1920x1200x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=$display QT_QPA_PLATFORM=xcb QT_QUICK_BACKEND=software LC_ALL=C.UTF-8
for _ in $(seq 50); do
    [[ -e /tmp/.X11-unix/X${display#:} ]] && break
    sleep 0.1
done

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
part export "$work/backup.json"
[[ -s $work/backup.json ]] && part import "$work/backup.json"
exit "$status"
