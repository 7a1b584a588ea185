#!/usr/bin/env bash
# Starts the game in a window on a virtual X server, plays a little with the mouse and keys,
# takes a screenshot, and checks that the recorded script replays headlessly to the same trace.
set -euo pipefail
program="$1"
work="$(mktemp -d)"
cleanup() {
    [ -n "${game:-}" ] && kill "$game" 2>/dev/null || true
    [ -n "${xserver:-}" ] && kill "$xserver" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done

# Let the X server pick a free display number and tell us which.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xserver=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -1 "$work/display")"
export SDL_AUDIODRIVER=dummy

"$program" --data-dir "$work/data" --record "$work/session.script" --shots "$work/shots" \
    --trace "$work/window.jsonl" --clock 1503043061 --seed 3 >"$work/game.log" 2>&1 &
game=$!
window="$(timeout 20 xdotool search --sync --name '^Pebblox$' | head -1)"
[ -n "$window" ] || { echo "FAIL: no window"; cat "$work/game.log"; exit 1; }
sleep 1
xdotool mousemove --window "$window" 700 400 click 1      # skips the intro movie
sleep 1.5
xdotool mousemove --window "$window" 720 645 click 1      # the balloon (design 960, 420)
sleep 2
xdotool key --window "$window" F12                        # a screenshot
sleep 0.5
kill -TERM "$game"                                        # the window's close request
wait "$game" || { echo "FAIL: the program exited with $?"; cat "$work/game.log"; exit 1; }
game=""

[ -s "$work/shots/shot-1.png" ] || { echo "FAIL: no screenshot"; exit 1; }
grep -q '^movie-end$' "$work/session.script" || { echo "FAIL: movie end not recorded"; exit 1; }
grep -q '"name":"SecondScene"' "$work/window.jsonl" || {
    echo "FAIL: the balloon tap did not reach the world chooser"; cat "$work/session.script"; exit 1; }

"$program" --headless --script "$work/session.script" --data-dir "$work/data2" \
    --trace "$work/replay.jsonl" --shots "$work/shots2" --clock 1503043061 --seed 3 \
    >/dev/null 2>"$work/replay.log" || { echo "FAIL: replay"; cat "$work/replay.log"; exit 1; }
# Log lines name the sound device and the folders; everything else must match.
if ! diff <(grep -v '"kind":"log"' "$work/window.jsonl") <(grep -v '"kind":"log"' "$work/replay.jsonl"); then
    echo "FAIL: the replay's trace differs from the window session's"; cat "$work/session.script"
    exit 1
fi
[ -s "$work/shots2/shot-1.png" ] || { echo "FAIL: the replay did not take the screenshot"; exit 1; }
echo "1 passed, 0 failed"
