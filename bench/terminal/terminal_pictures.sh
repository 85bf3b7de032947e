#!/usr/bin/env bash
# Pictures of the terminal view beside xterm's for the same input, to compare by eye:
# 256-colour and true-colour bars, bold colours and attributes, combining marks and emoji, vim with
# syntax highlighting on the dark background, and mc after a click on a file. Both terminals run
# under one Xvfb at 100x30 with TERM=xterm-256color; xterm gets the view's font and colours so that
# only behaviour differs. Writes NAME-tidewick.png and NAME-xterm.png into the folder given
# (default: ./terminal-pictures). Needs xterm, xdotool, xwd and netpbm; vim and mc when present.
set -uo pipefail

harness="@CMAKE_CURRENT_BINARY_DIR@/terminal_harness"
out=$(realpath -m "${1:-terminal-pictures}")
mkdir -p "$out"
work=$(mktemp -d)
trap 'kill "$xvfb_pid" 2>/dev/null; rm -rf "$work"' EXIT

for tool in xterm xdotool xwd xwdtopnm pnmtopng; do
    command -v "$tool" >/dev/null || { echo "$tool is missing"; exit 1; }
done

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=$display QT_QPA_PLATFORM=xcb QT_QUICK_BACKEND=software LC_ALL=C.UTF-8 TERM=xterm-256color
for _ in $(seq 50); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
done

# The inputs, as files the programs print.
{
    printf '256 colours:\n'
    for i in $(seq 0 255); do
        printf '\e[48;5;%dm  ' "$i"
        if ((i == 15 || (i > 15 && i < 232 && (i - 15) % 36 == 0) || i == 255)); then printf '\e[0m\n'; fi
    done
    printf '\e[0m\ntrue colour: '
    for i in $(seq 0 47); do printf '\e[48;2;%d;%d;128m ' $((i * 255 / 47)) $((255 - i * 5)); done
    printf '\e[0m\n'
} >"$work/colours.txt"
{
    for bold in '' '1;'; do
        for i in $(seq 0 7); do printf '\e[%s%dm colour%d\e[0m' "$bold" $((30 + i)) "$i"; done
        printf '\n'
    done
    printf '\e[1;90mbright black\e[0m \e[7mreverse\e[0m \e[21mdouble\e[0m \e[8mhidden\e[0m| \e[2mdim\e[0m\n'
} >"$work/bold.txt"
printf 'cafe\xcc\x81 n\xcc\x83 a\xcc\x88 s\xcc\xb6t\xcc\xb6 \xd7\xa9\xd7\x81\xd6\xb8\xd7\x9c\xd7\x95\xd6\xb9\xd7\x9d|\n|\xf0\x9f\x98\x80|\xf0\x9f\x9a\x80|\xf0\x9f\x87\xa9\xf0\x9f\x87\xaa|\xe2\x9d\xa4\xef\xb8\x8f|\xe4\xb8\xad\xe6\x96\x87|\n' >"$work/marks.txt"
mkdir -p "$work/files" && for name in alpha.txt beta.conf gamma.sh delta.md; do echo "$name" >"$work/files/$name"; done

palette=(1E2126 FF6B5E 63D67F FFCF6B 6FB5FF A78BFA 5FD7D3 D5D9DE 5C636E FF8A80 86E39A FFDE9A 93C8FF C3AEFF 8BE9E4 F1F2F4)
xterm_options=(-tn xterm-256color -geometry 100x30 -fa 'DejaVu Sans Mono' -fs 9.75 -bg '#0e1013' -fg '#d6dbe0' -cr '#d6dbe0' +sb
    -xrm 'XTerm*boldColors: true' -xrm 'XTerm*allowWindowOps: true')
for i in "${!palette[@]}"; do xterm_options+=(-xrm "XTerm*color$i: #${palette[$i]}"); done

# picture NAME SECONDS CLICK_COLUMN CLICK_ROW COMMAND...
picture() {
    local name=$1 seconds=$2 column=$3 row=$4
    shift 4
    "$harness" shot "$out/$name-tidewick.png" 100 30 "$seconds" "$column" "$row" "$@" ||
        echo "($name: the view's picture failed)"
    xterm "${xterm_options[@]}" -e "$@" &
    local pid=$! window
    window=$(xdotool search --sync --pid "$pid" | head -1)
    sleep "$seconds"
    if ((column >= 0)); then
        # xterm's cells: the window's size over 100 by 30.
        local geometry width height
        geometry=$(xdotool getwindowgeometry "$window" | awk '/Geometry/ {print $2}')
        width=${geometry%x*} height=${geometry#*x}
        xdotool mousemove --window "$window" $(((2 * column + 1) * width / 200)) $(((2 * row + 1) * height / 60)) \
            click 1
        sleep "$seconds"
    fi
    xwd -silent -id "$window" | xwdtopnm 2>/dev/null | pnmtopng >"$out/$name-xterm.png"
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
}

hold() { echo "cat '$1'; sleep 30"; }
picture colours 1 -1 -1 sh -c "$(hold "$work/colours.txt")"
picture bold 1 -1 -1 sh -c "$(hold "$work/bold.txt")"
picture marks 1 -1 -1 sh -c "$(hold "$work/marks.txt")"
if command -v vim >/dev/null; then
    picture vim 3 -1 -1 vim -u NONE -N -n -i NONE -c 'syntax on' -c 'set number' "@CMAKE_SOURCE_DIR@/src/terminal/TerminalReflow.cpp"
fi
if command -v mc >/dev/null; then
    picture mc 3 6 4 env HOME="$work" mc --nosubshell --color "$work/files" "$work/files"
fi
echo "pictures in $out"
