#!/usr/bin/env bash
# The terminal view beside real terminals, in one run under Xvfb:
#   - time for `cat` of 32 MB of mixed output to finish in a raw terminal, as under ssh (start-up,
#     measured with `true`, subtracted), medians of several runs, in our view (terminal_harness: the
#     program runs in the application's own session, PTYSession's reader thread and relay, emulator
#     and renderer), xterm, alacritty and kitty;
#   - key press to the frame showing its echo through `cat` (p50, p95);
#   - resident memory with 10,000 lines of scrollback at 200 columns.
# xterm, alacritty and kitty are only benchmark peers: installed here when missing (as root), else
# skipped.
set -uo pipefail

harness="@CMAKE_CURRENT_BINARY_DIR@/terminal_harness"
benchdata="@CMAKE_CURRENT_BINARY_DIR@/terminal_benchdata"
runs=${TERMINAL_BENCH_RUNS:-5}
work=$(mktemp -d)
source "@CMAKE_CURRENT_SOURCE_DIR@/support/bench_session.sh"
trap 'stop_display; rm -rf "$work"' EXIT

# Median of the wall-clock seconds of running "$@" $runs times.
median_seconds() {
    local times=()
    for ((i = 0; i < runs; ++i)); do
        local start end
        start=$(date +%s.%N)
        "$@" >/dev/null 2>&1 || return 1
        end=$(date +%s.%N)
        times+=("$(calc "$end - $start")")
    done
    printf '%s\n' "${times[@]}" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'
}

# Median of the seconds our harness reports itself (window shown to output drawn).
median_harness() {
    local times=()
    for ((i = 0; i < runs; ++i)); do
        times+=("$("$harness" run "$@" 2>/dev/null)")
    done
    printf '%s\n' "${times[@]}" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'
}

start_display

"$benchdata" "$work/mixed.txt" 32 || { echo "cannot write the test data"; exit 1; }
# Every terminal runs the program in the modes ssh gives the terminal of a session (raw, no echo):
# in line mode the kernel processes every byte of output, and the application, which takes line
# mode for ssh still asking for a password, reads the output for connection problems.
printf '#!/bin/sh\nstty raw -echo\nexec "$@"\n' >"$work/raw"
chmod +x "$work/raw"
echo "cat of 32 MB of mixed output at 120x40 (raw terminal), median of $runs runs, start-up subtracted:"

declare -A net
measure() {
    local name=$1 total startup
    shift 1
    if [[ $name == tidewick ]]; then
        total=$(median_harness "$work/raw" cat "$work/mixed.txt")
        startup=$(median_harness "$work/raw" true)
    else
        total=$(median_seconds "$@" "$work/raw" cat "$work/mixed.txt") ||
            { echo "($name failed to run: skipped)"; return; }
        startup=$(median_seconds "$@" "$work/raw" true) || { echo "($name failed to run: skipped)"; return; }
    fi
    net[$name]=$(calc "$total - $startup")
    printf '  %-10s %8.3f s  (run %.3f s, start-up %.3f s)\n' "$name" "${net[$name]}" "$total" "$startup"
}

measure tidewick
if install_peer xterm; then
    measure xterm xterm -geometry 120x40 -e
fi
if install_peer alacritty; then
    measure alacritty alacritty -o window.dimensions.columns=120 -o window.dimensions.lines=40 -e
fi
if install_peer kitty; then
    measure kitty kitty --config NONE -o initial_window_width=120c -o initial_window_height=40c \
        -o remember_window_size=no
fi

fastest=
for name in "${!net[@]}"; do
    if [[ -z $fastest ]] || (($(calc "(${net[$name]} < ${net[$fastest]})"))); then
        fastest=$name
    fi
done
for name in "${!net[@]}"; do
    [[ $name == tidewick ]] && continue
    printf '  tidewick / %-10s %.2f\n' "$name" "$(calc "${net[tidewick]} / ${net[$name]}")"
done
[[ -n $fastest ]] && printf '  fastest: %s; tidewick / fastest %.2f (goal: below 1.0 against every peer)\n' \
    "$fastest" "$(calc "${net[tidewick]} / ${net[$fastest]}")"

latency() {
    local p50 p95 count
    read -r p50 p95 count < <(env "$@" "$harness" latency 200 2>/dev/null)
    printf '  %s presses: p50 %s ms, p95 %s ms\n' "${count:-0}" "${p50:-?}" "${p95:-?}"
}
echo "key press to echoed frame through cat, idle (goal: p95 at most 8 ms):"
latency
# Qt waits 5 ms before it serves an update request unless told otherwise.
echo "  the same with QT_QPA_UPDATE_IDLE_TIME=0:"
latency QT_QPA_UPDATE_IDLE_TIME=0

empty=$("$harness" memory 0 2>/dev/null)
full=$("$harness" memory 10000 2>/dev/null)
printf 'resident memory at 200 columns with 10000 lines of scrollback: %s MB (%s MB with none)\n' "$full" "$empty"
