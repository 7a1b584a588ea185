#!/usr/bin/env bash
# The desktop keys and the kiosk in a window on a virtual X server: the window's title and
# icon, F11 into full screen and back, M turning the sound off and on (remembered for the next
# start), and in --kiosk the close request, Alt+F4 and the exit dialog's Yes held behind the
# grown-ups' question: a wrong answer keeps the game running, the right one ends it.
# Usage: kiosk_window_test.sh PROGRAM [SHOTS_DIR]  (screenshots of the three modes go there)
set -euo pipefail
program="$1"
work="$(mktemp -d)"
shots="${2:-$work/shots}"
mkdir -p "$shots"
cleanup() {
    [ -n "${game:-}" ] && kill "$game" 2>/dev/null || true
    [ -n "${xserver:-}" ] && kill "$xserver" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    for f in "$work"/*.log; do echo "--- $f"; cat "$f"; done
    exit 1
}

for tool in Xvfb xdotool xprop ffmpeg python3; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp >"$work/xvfb.out" 2>&1 &
xserver=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -1 "$work/display")"
export SDL_AUDIODRIVER=dummy

pixel() {
    ffmpeg -loglevel error -f x11grab -video_size 1x1 -i "$DISPLAY+$1,$2" -frames:v 1 \
        -f rawvideo -pix_fmt rgb24 - | od -An -tu1 | xargs
}
shot() {
    ffmpeg -loglevel error -y -f x11grab -video_size 1600x1200 -i "$DISPLAY+0,0" -frames:v 1 \
        "$shots/$1.png"
}
geometry() { xdotool getwindowgeometry "$1" | awk '/Geometry/ {print $2}'; }
running() { kill -0 "$game" 2>/dev/null; }
# Waits up to 5 s for the program to end; its status must be 0.
ends() {
    for _ in $(seq 50); do running || break; sleep 0.1; done
    running && fail "$1 did not end the program"
    wait "$game" || fail "the program exited with $? after $1"
    game=""
}
# The window manager's close request (WM_DELETE_WINDOW), sent as a window manager sends it.
wm_close() {
    python3 - "$1" <<'PY'
import ctypes, sys
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("l", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]
d = x.XOpenDisplay(None)
e = ClientMessage()
e.type, e.window, e.format = 33, int(sys.argv[1]), 32  # ClientMessage
e.message_type = x.XInternAtom(d, b"WM_PROTOCOLS", 0)
e.l[0] = x.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x.XSendEvent(d, e.window, 0, 0, ctypes.byref(e))
x.XFlush.argtypes = [ctypes.c_void_p]
x.XFlush(d)
PY
}

# Bytes other than silence that the sound device is given in the next second. SDL's disk
# driver writes what the mixer makes to a file in real time.
sound="$work/sound.raw"
heard() {
    local a b
    a="$(stat -c %s "$sound")"
    sleep 1
    b="$(stat -c %s "$sound")"
    dd if="$sound" iflag=skip_bytes,count_bytes skip="$a" count="$((b - a))" status=none |
        tr -d '\0' | wc -c
}

# --- A window: title, icon, F11, M, Alt+F4.
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$sound" \
    "$program" --data-dir "$work/data" --clock 1503043061 --seed 3 >"$work/window.log" 2>&1 &
game=$!
window="$(timeout 20 xdotool search --sync --name '^Pebblox$' | head -1)"
[ -n "$window" ] || fail "no window titled Pebblox"
# The icon is set just after the window appears. (xprop's output is read whole: grep -q
# leaving early would end xprop with a broken pipe.)
has_icon() { xprop -id "$window" _NET_WM_ICON >"$work/icon.txt" 2>&1; grep -q 'Icon (64 x 64)' "$work/icon.txt"; }
for _ in $(seq 30); do has_icon && break; sleep 0.1; done
has_icon || fail "the window has no 64 px icon"
# The menu entry finds its window by the class (StartupWMClass).
[ "$(xprop -id "$window" WM_CLASS)" = 'WM_CLASS(STRING) = "pebblox", "pebblox"' ] ||
    fail "the window's class"
sleep 1
xdotool mousemove --window "$window" 700 400 click 1      # skips the intro movie
sleep 1.5
shot window
[ "$(geometry "$window")" = "1440x960" ] || fail "the window is $(geometry "$window")"
xdotool key --window "$window" F11
sleep 1
[ "$(geometry "$window")" = "1600x1200" ] || fail "F11: the window is $(geometry "$window")"
[ "$(pixel 800 20)" = "0 0 0" ] || fail "F11: no bar above the picture"
shot fullscreen
xdotool key --window "$window" F11
sleep 1
[ "$(geometry "$window")" = "1440x960" ] || fail "F11 again: the window is $(geometry "$window")"
settings="$work/data/settings.ini"
[ "$(heard)" -gt 0 ] || fail "no sound before M (the title's music)"
for want in 1 0 1; do
    xdotool key --window "$window" m
    sleep 0.4
    grep -qx "muted=$want" "$settings" 2>/dev/null || fail "M: settings.ini is not muted=$want"
    [ -f "$shots/window-sound-off.png" ] || shot window-sound-off
    sleep 0.3                                              # what the device had queued
    loud="$(heard)"
    if [ "$want" = 1 ]; then
        [ "$loud" -eq 0 ] || fail "M: the sound is not off ($loud bytes in a second)"
    else
        [ "$loud" -gt 0 ] || fail "M again: the sound did not come back"
    fi
done
running || fail "the keys ended the program"
grep -q '"name":"SecondScene"\|exit dialog' "$work/window.log" && fail "M or F11 reached the game"
# The game may end on the key press and take its window with it before xdotool has sent the
# releases, which xdotool reports as an X error: whether it ended is what ends() checks.
xdotool key --window "$window" alt+F4 2>/dev/null || true
ends "Alt+F4"

# --- The kiosk: full screen, and every way out asks the question.
"$program" --kiosk --data-dir "$work/data" --clock 1503043061 --seed 5 >"$work/kiosk.log" 2>&1 &
game=$!
window="$(timeout 20 xdotool search --sync --name '^Pebblox$' | head -1)"
[ -n "$window" ] || fail "no kiosk window"
sleep 1
grep -q 'sound is off' "$work/kiosk.log" || fail "the mute was not remembered"
[ "$(geometry "$window")" = "1600x1200" ] || fail "the kiosk is $(geometry "$window")"
xdotool key --window "$window" space                      # skips the intro movie
sleep 1.5
xdotool key --window "$window" F11
sleep 0.5
[ "$(geometry "$window")" = "1600x1200" ] || fail "F11 left the kiosk's full screen"
shot kiosk

panel="255 250 240"                                        # the question's panel (design 560, 1000)
question() { grep -c "grown-ups' question" "$work/kiosk.log" || true; }
answer() { grep "grown-ups' question" "$work/kiosk.log" | tail -1 | awk '{print $(NF-2) * $NF}'; }
wm_close "$window"
sleep 0.7
[ "$(question)" = 1 ] || fail "the close request did not ask the question"
[ "$(pixel 467 299)" = "$panel" ] || fail "the question is not on the screen"
shot kiosk-question
xdotool type --window "$window" "$(( $(answer) + 1 ))"
xdotool key --window "$window" Return
sleep 0.7
running || fail "a wrong answer ended the game"
[ "$(pixel 467 299)" != "$panel" ] || fail "the question stayed after a wrong answer"

xdotool key --window "$window" alt+F4
sleep 0.7
[ "$(question)" = 2 ] || fail "Alt+F4 did not ask the question"
xdotool key --window "$window" Escape                      # Back to the game
sleep 0.7
running || fail "Escape in the question ended the game"
[ "$(pixel 467 299)" != "$panel" ] || fail "Escape did not close the question"

xdotool key --window "$window" Escape                      # the title asks for the exit dialog
sleep 1
[ "$(pixel 650 500)" = "$panel" ] || fail "no exit dialog"
xdotool mousemove --window "$window" 650 741 click 1       # its Yes (design 780, 470)
sleep 0.7
running || fail "Yes left the kiosk without the question"
[ "$(question)" = 3 ] || fail "Yes did not ask the question"
xdotool type --window "$window" "$(answer)"
xdotool key --window "$window" Return 2>/dev/null || true  # may end the game mid-keystroke
ends "the right answer"
echo "1 passed, 0 failed"
