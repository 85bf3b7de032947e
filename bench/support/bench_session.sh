# Shared by the benchmark scripts that run windows: peers installed on demand and a private
# X display. Sourced, not run.

calc() { awk "BEGIN { print $1 }"; }

# install_peer COMMAND [PACKAGE]: makes COMMAND available, installing PACKAGE (default: COMMAND)
# from the system's package lists when missing and running as root; else says why it is skipped.
install_peer() {
    local command=$1 package=${2:-$1}
    command -v "$command" >/dev/null && return 0
    if [[ $(id -u) -ne 0 ]]; then
        echo "($command is not installed and this is not root: skipped)"
        return 1
    fi
    if ! apt-cache show "$package" >/dev/null 2>&1; then
        echo "($package is not in this system's package lists: skipped)"
        return 1
    fi
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$package" >/dev/null 2>&1 ||
        { echo "($package did not install: skipped)"; return 1; }
}

# Starts Xvfb on a free-looking display and points Qt at it. Qt Quick draws with its raster back
# end here: Xvfb has no GPU, and Mesa's software OpenGL costs far more time and memory than it
# would on real hardware. stop_display ends it.
start_display() {
    local display=:$((90 + RANDOM % 100))
    Xvfb "$display" -screen 0 1920x1200x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=$display QT_QPA_PLATFORM=xcb QT_QUICK_BACKEND=software LC_ALL=C.UTF-8
    for _ in $(seq 50); do
        [[ -e /tmp/.X11-unix/X${display#:} ]] && break
        sleep 0.1
    done
}

stop_display() { [[ -n ${xvfb_pid:-} ]] && kill "$xvfb_pid" 2>/dev/null; }
