#!/usr/bin/env bash
# Takes the README's pictures from the real program on a virtual display: the main window, and
# the model dialog on Simple and on Custom. Writes docs/main-window.png, docs/model-dialog-simple.png
# and docs/model-dialog-custom.png; then the batch tool draws the key maps of the bundled examples
# into docs/keymap-drums.svg and docs/keymap-piano.svg. When the Windows build is there
# (build/windows, as scripts/windows-test.sh makes it), its program runs under Wine for
# docs/windows-main-window.png and docs/windows-model-dialog.png, with Wine drawing the frames.
#
#   scripts/screenshots.sh [BUILD_FOLDER]    (default: build/default, as the default preset builds)
#
# Needs Xvfb, xdotool and python3; the pictures have no window frames (no window manager runs).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/default}" && pwd)
program=$build/app/tembrola
cli=$build/cli/tembrola-cli
for built in "$program" "$cli"; do
    [ -x "$built" ] || { echo "screenshots: no program at $built; build it first" >&2; exit 1; }
done
for tool in Xvfb xdotool python3; do
    command -v "$tool" >/dev/null || { echo "screenshots: $tool is missing" >&2; exit 1; }
done
mkdir -p "$root/docs"

if [ -z "${TEMBROLA_SCREENSHOT_DISPLAY:-}" ]; then
    # Again, on a display of its own.
    exec env TEMBROLA_SCREENSHOT_DISPLAY=1 "$root/tests/app/gui/run_with_display.sh" "$0" "$build"
fi

# Saves an X window's picture as a PNG, with nothing but Python's standard library and Xlib.
capture() {
    python3 - "$1" "$2" <<'PYTHON'
import ctypes, ctypes.util, struct, sys, zlib

xlib = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))

class Attributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]

xlib.XOpenDisplay.restype = ctypes.c_void_p
xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
xlib.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(Attributes)]
xlib.XGetImage.restype = ctypes.c_void_p
xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                           ctypes.c_ulong, ctypes.c_int]
xlib.XGetPixel.restype = ctypes.c_ulong
xlib.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
Z_PIXMAP = 2

window, path = int(sys.argv[1], 0), sys.argv[2]
display = xlib.XOpenDisplay(None)
attributes = Attributes()
xlib.XGetWindowAttributes(display, window, ctypes.byref(attributes))
width, height = attributes.width, attributes.height
image = xlib.XGetImage(display, window, 0, 0, width, height, 0xFFFFFFFF, Z_PIXMAP)
rows = bytearray()
for y in range(height):
    rows.append(0)  # no filter
    for x in range(width):
        pixel = xlib.XGetPixel(image, x, y)
        rows += bytes(((pixel >> 16) & 255, (pixel >> 8) & 255, pixel & 255))

def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)  # 8-bit RGB
with open(path, "wb") as out:
    out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))
PYTHON
}

# Clicks at a point given in dialog units of a window whose client area is width by height units.
click_at() {
    local window=$1 x=$2 y=$3 width=$4 height=$5 size
    size=$(xdotool getwindowgeometry --shell "$window")
    local pixels_wide pixels_high
    pixels_wide=$(sed -n 's/^WIDTH=//p' <<<"$size")
    pixels_high=$(sed -n 's/^HEIGHT=//p' <<<"$size")
    xdotool mousemove --window "$window" $((pixels_wide * x / width)) $((pixels_high * y / height)) click 1
    sleep 0.5
}

# await_exit PID TENTHS WHAT: waits up to TENTHS tenths of a second for the program to end after its
# Escape; one that is still running is ended and the script fails.
await_exit() {
    for _ in $(seq "$2"); do
        kill -0 "$1" 2>/dev/null || return 0
        sleep 0.1
    done
    kill "$1"
    echo "screenshots: $3 did not close" >&2
    exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$program" &
program_pid=$!

main=$(xdotool search --sync --onlyvisible --name '^Tembrola$' | head -n 1)
sleep 1
capture "$main" "$root/docs/main-window.png"

click_at "$main" 45 42 92 135  # Top Model
dialog=$(xdotool search --sync --onlyvisible --name '^Generate simple program$' | head -n 1)
sleep 1
capture "$dialog" "$root/docs/model-dialog-simple.png"

click_at "$dialog" 30 71 302 200  # Custom
capture "$dialog" "$root/docs/model-dialog-custom.png"

# Keys go to the window under the pointer; there is no window manager to give the focus.
xdotool mousemove --window "$dialog" 10 10 key Escape 2>/dev/null  # xdotool warns that the focus is the pointer's
sleep 0.5
xdotool mousemove --window "$main" 10 10 key Escape 2>/dev/null
await_exit "$program_pid" 50 "the program"
wait "$program_pid"
echo "screenshots: wrote docs/main-window.png, docs/model-dialog-simple.png, docs/model-dialog-custom.png" >&2

# The key maps of the examples' drum kit and of the first layer of their Awave listing.
cp -r "$root/examples/Drums" "$root/examples/awave" "$work/"
kit=$("$cli" kit "$work/Drums")
first_layer=$("$cli" awave "$work/awave/piano.txt" | grep -m 1 '\.s3p$')
"$cli" keymap "$kit" -o "$root/docs/keymap-drums.svg" >/dev/null
"$cli" keymap "$first_layer" -o "$root/docs/keymap-piano.svg" >/dev/null
echo "screenshots: wrote docs/keymap-drums.svg, docs/keymap-piano.svg" >&2

# The Windows program under Wine, in the Windows build's own Wine prefix.
windows_program=$root/build/windows/app/tembrola.exe
if [ -e "$windows_program" ]; then
    wine_folder=$root/build/windows/wine
    wine_run() { "$root/cmake/wine-run.sh" "$wine_folder" "$@"; }
    if [ -x /usr/lib/wine/wineserver64 ]; then wineserver=/usr/lib/wine/wineserver64; else wineserver=wineserver; fi
    # A server of the prefix that lives on another display goes first: Wine's desktop stays on the
    # display where it started.
    WINEPREFIX="$wine_folder/prefix" "$wineserver" -k 2>/dev/null || true
    WINEPREFIX="$wine_folder/prefix" "$wineserver" -w
    # Wine draws the windows' frames and captions itself, as Windows does: no window manager runs.
    wine_run reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1
    wine_run "$windows_program" </dev/null >/dev/null 2>&1 &
    wine_pid=$!
    main=$(xdotool search --sync --onlyvisible --name '^Tembrola$' | head -n 1)
    sleep 2
    capture "$main" "$root/docs/windows-main-window.png"
    # Tab from AutomaKit to Top Model, and press it; keys go to the window under the pointer.
    xdotool mousemove --window "$main" 10 10 key Tab space 2>/dev/null
    dialog=$(xdotool search --sync --onlyvisible --name '^Generate simple program$' | head -n 1)
    sleep 2
    capture "$dialog" "$root/docs/windows-model-dialog.png"
    xdotool mousemove --window "$dialog" 10 10 key Escape 2>/dev/null
    sleep 1
    xdotool mousemove --window "$main" 10 10 key Escape 2>/dev/null
    await_exit "$wine_pid" 100 "the Windows program"
    wine_run reg delete 'HKCU\Software\Wine\X11 Driver' /v Decorated /f >/dev/null 2>&1
    WINEPREFIX="$wine_folder/prefix" "$wineserver" -k 2>/dev/null || true
    echo "screenshots: wrote docs/windows-main-window.png, docs/windows-model-dialog.png" >&2
fi
