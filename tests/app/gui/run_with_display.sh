#!/bin/sh
# Runs a command on a virtual display of its own, with a home folder that is thrown away, so GTK
# writes nothing of the user's and parallel runs never share a display. Xvfb picks a free display
# number itself (-displayfd), which avoids the race of xvfb-run -a between parallel tests.
#   run_with_display.sh [--window-manager] [--screen WIDTHxHEIGHT] COMMAND...
# With --window-manager, openbox manages the display's windows, as a desktop's manager would;
# --screen sets the screen's size (1280x1024 without it), as a small laptop's screen.
set -eu

window_manager=false
screen=1280x1024
while :; do
    case "${1:-}" in
    --window-manager) window_manager=true; shift ;;
    --screen) screen=$2; shift 2 ;;
    *) break ;;
    esac
done

work=$(mktemp -d "${TMPDIR:-/tmp}/tembrola-display.XXXXXX")
xvfb_pid=
wm_pid=
cleanup() {
    if [ -n "$wm_pid" ]; then kill "$wm_pid" 2>/dev/null || true; wait "$wm_pid" 2>/dev/null || true; fi
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
tries=0
while [ ! -s "$work/display" ]; do
    tries=$((tries + 1))
    if [ "$tries" -gt 200 ] || ! kill -0 "$xvfb_pid" 2>/dev/null; then
        echo "run_with_display: Xvfb did not start:" >&2
        cat "$work/xvfb.log" >&2
        exit 1
    fi
    sleep 0.05
done

mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
DISPLAY=":$(head -n 1 "$work/display")"
HOME="$work/home"
XDG_DATA_HOME="$work/home/.local/share"
XDG_CONFIG_HOME="$work/home/.config"
XDG_CACHE_HOME="$work/home/.cache"
XDG_RUNTIME_DIR="$work/runtime"
NO_AT_BRIDGE=1
GSETTINGS_BACKEND=memory
export DISPLAY HOME XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME XDG_RUNTIME_DIR NO_AT_BRIDGE GSETTINGS_BACKEND
unset WAYLAND_DISPLAY
if $window_manager; then
    # openbox runs its start-up command once it manages the screen.
    openbox --sm-disable --startup "touch $work/wm-ready" >"$work/wm.log" 2>&1 &
    wm_pid=$!
    tries=0
    while [ ! -e "$work/wm-ready" ]; do
        tries=$((tries + 1))
        if [ "$tries" -gt 200 ] || ! kill -0 "$wm_pid" 2>/dev/null; then
            echo "run_with_display: openbox did not start:" >&2
            cat "$work/wm.log" >&2
            exit 1
        fi
        sleep 0.05
    done
fi

# Sanitized builds: the system libraries' own lasting allocations are not leaks of ours.
LSAN_OPTIONS="suppressions=$(dirname "$0")/lsan_suppressions.txt:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export LSAN_OPTIONS

status=0
"$@" || status=$?
exit "$status"
