#!/usr/bin/env bash
# The main window with the benchmark inventory (10,000 servers, 200 tags, 30 groups), under Xvfb
# with Qt Quick's software renderer, in one run:
#   - process start to the first frame showing the list (median of runs) and resident memory then,
#     beside Remmina opening the same 10,000 servers as its SSH profiles (time until its main
#     window is shown: generous to Remmina, which then still fills its list);
#   - a keystroke in the search field to the frame with the narrowed list (p50, p95);
#   - frame times while the whole list scrolls (p50, p95).
# Remmina is only a benchmark peer: installed here when missing (as root), else skipped.
set -uo pipefail

harness="@CMAKE_CURRENT_BINARY_DIR@/window_harness"
tidewick="@TIDEWICK_BINARY@"
runs=${WINDOW_BENCH_RUNS:-7}
work=$(mktemp -d)
source "@CMAKE_CURRENT_SOURCE_DIR@/support/bench_session.sh"
trap 'stop_display; rm -rf "$work"' EXIT

start_display

export HOME=$work/home XDG_DATA_HOME=$work/home/.local/share XDG_CONFIG_HOME=$work/home/.config
export XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
"$harness" generate "$XDG_DATA_HOME" "$XDG_DATA_HOME/remmina" || { echo "cannot generate the inventory"; exit 1; }

read -r ours_ms ours_mb < <("$harness" startup "$tidewick" "$runs")
printf 'start-up to the first frame with 10,000 servers, median of %s runs: %s ms (goal: at most 400)\n' "$runs" "${ours_ms:-?}"
printf 'resident memory at that frame: %s MB (goal: at most 80)\n' "${ours_mb:-?}"

# Remmina: from its start until its main window is mapped on the display. Prints the median time
# and the resident memory of the last run then, or "unavailable <reason>" when a run shows no
# window: Remmina gave up (it exited) or showed nothing within the time limit. Then it is stopped
# and the peer is reported as unavailable, so the figures of our own still follow.
remmina_limit_s=${REMMINA_LIMIT_S:-10}
remmina_startup() {
    local times=() start end rss=0 deadline
    for ((i = 0; i < runs; ++i)); do
        start=$(date +%s%N)
        deadline=$((start + remmina_limit_s * 1000000000))
        remmina >/dev/null 2>&1 </dev/null &
        local pid=$! reason=
        end=
        while :; do
            if timeout 2 xwininfo -root -tree 2>/dev/null | grep -q '"Remmina'; then
                end=$(date +%s%N)
                break
            fi
            if ! kill -0 "$pid" 2>/dev/null; then
                reason="it exited before showing a window"
                break
            fi
            if (($(date +%s%N) > deadline)); then
                reason="no window within ${remmina_limit_s} s"
                break
            fi
            sleep 0.01
        done
        rss=$(awk '/VmRSS/ { print $2 }' "/proc/$pid/status" 2>/dev/null)
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
        if [[ -z $end ]]; then
            printf 'unavailable %s (run %d)\n' "$reason" "$((i + 1))"
            return 1
        fi
        times+=("$(calc "($end - $start) / 1000000")")
    done
    printf '%s %s\n' "$(printf '%s\n' "${times[@]}" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')" \
        "$(calc "${rss:-0} / 1024")"
}
if install_peer remmina && install_peer xwininfo x11-utils; then
    peer=$(remmina_startup)
    read -r remmina_ms remmina_mb <<<"$peer"
    if [[ $remmina_ms =~ ^[0-9.]+$ ]]; then
        printf 'Remmina with the same 10,000 servers: %.0f ms to its window, %.0f MB\n' "$remmina_ms" "$remmina_mb"
        printf '  tidewick / Remmina: time %.2f (goal: at most 0.10), memory %.2f\n' \
            "$(calc "$ours_ms / $remmina_ms")" "$(calc "$ours_mb / $remmina_mb")"
    else
        printf '(Remmina unavailable: %s; no ratio this run)\n' "${peer#unavailable }"
    fi
fi

read -r key50 key95 frame50 frame95 frames < <("$harness" interaction 60)
printf 'keystroke in the search field to the frame with the narrowed list: p50 %s ms, p95 %s ms (goal: p95 at most 16)\n' \
    "${key50:-?}" "${key95:-?}"
printf 'scrolling all 10,000 rows, %s frames: frame time p50 %s ms, p95 %s ms (goal: p95 at most 16)\n' \
    "${frames:-?}" "${frame50:-?}" "${frame95:-?}"
