#!/usr/bin/env bash
# Starts the game in a window on a virtual X server, plays a little with the mouse and keys,
# takes a screenshot, resizes the window, opens the host's page of more apps, leaves through the
# exit dialog, and checks that the recorded script replays headlessly to the same trace.
set -euo pipefail
program="$1"
work="$(mktemp -d)"
cleanup() {
    [ -n "${game:-}" ] && kill "$game" 2>/dev/null || true
    [ -n "${xserver:-}" ] && kill "$xserver" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

for tool in Xvfb xdotool ffmpeg; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done

# Let the X server pick a free display number and tell us which.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xserver=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -1 "$work/display")"
export SDL_AUDIODRIVER=dummy

# One pixel of the screen as "R G B".
pixel() {
    ffmpeg -loglevel error -f x11grab -video_size 1x1 -i "$DISPLAY+$1,$2" -frames:v 1 \
        -f rawvideo -pix_fmt rgb24 - | od -An -tu1 | xargs
}
# Waits up to 15 s for pixel X Y to be (is) or not to be (isnt) the colour C; on a loaded machine
# the window can lag behind the clicks, so the checks poll instead of sleeping a fixed time.
wait_pixel() {
    local how="$1" x="$2" y="$3" colour="$4" now
    for _ in $(seq 60); do
        now="$(pixel "$x" "$y")"
        if [ "$how" = is ] && [ "$now" = "$colour" ]; then return 0; fi
        if [ "$how" = isnt ] && [ "$now" != "$colour" ]; then return 0; fi
        sleep 0.25
    done
    return 1
}
# Waits up to 15 s for the trace to have shown scene NAME at least N times.
wait_scene() {
    for _ in $(seq 150); do
        [ "$(grep -c "\"kind\":\"scene\",\"name\":\"$1\"" "$work/window.jsonl" || true)" -ge "$2" ] &&
            return 0
        sleep 0.1
    done
    echo "FAIL: scene $1 not shown $2 times"; cat "$work/window.jsonl"; return 1
}

"$program" --data-dir "$work/data" --record "$work/session.script" --shots "$work/shots" \
    --trace "$work/window.jsonl" --clock 1503043061 --seed 3 >"$work/game.log" 2>&1 &
game=$!
window="$(timeout 20 xdotool search --sync --name '^Pebblox$' | head -1)"
[ -n "$window" ] || { echo "FAIL: no window"; cat "$work/game.log"; exit 1; }
size="$(xdotool getwindowgeometry "$window" | awk '/Geometry/ {print $2}')"
[ "$size" = "1440x960" ] || { echo "FAIL: the window is $size, not 1440x960"; exit 1; }
sleep 1
xdotool mousemove --window "$window" 700 400 click 1      # skips the intro movie
wait_scene MainScene 1
sleep 1.5
xdotool mousemove --window "$window" 720 645 click 1      # the balloon (design 960, 420)
wait_scene SecondScene 1
sleep 2
xdotool key --window "$window" F12                        # a screenshot
sleep 0.5

# A wider window shows the launch aspect in the middle, with black bars at the sides.
xdotool windowmove "$window" 0 0 windowsize "$window" 1500 800
wait_pixel is 60 400 "0 0 0" || { echo "FAIL: no bar at the side of a wider window"; exit 1; }
wait_pixel isnt 750 100 "0 0 0" || { echo "FAIL: nothing drawn in the middle of the window"; exit 1; }
xdotool windowsize "$window" 1440 960
sleep 1

panel="255 250 240"                                       # the host's dialogs, drawn in the window
xdotool mousemove --window "$window" 75 60 click 1        # the chooser's back button
wait_scene MainScene 2
sleep 1.5
xdotool mousemove --window "$window" 38 885 click 1       # the title's more-apps button
wait_pixel is 525 360 "$panel" || { echo "FAIL: no page of more apps"; exit 1; }
xdotool key --window "$window" Escape                     # closes it
wait_pixel isnt 525 360 "$panel" || { echo "FAIL: the page of more apps stayed"; exit 1; }
xdotool key --window "$window" Escape                     # asks for the exit dialog
wait_pixel is 525 360 "$panel" || { echo "FAIL: no exit dialog"; exit 1; }
xdotool mousemove --window "$window" 585 607 click 1      # its Yes button (design 780, 470)
for _ in $(seq 50); do kill -0 "$game" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$game" 2>/dev/null; then
    echo "FAIL: Yes on the exit dialog did not end the game"; cat "$work/session.script"; exit 1
fi
wait "$game" || { echo "FAIL: the program exited with $?"; cat "$work/game.log"; exit 1; }
game=""

[ -s "$work/shots/shot-1.png" ] || { echo "FAIL: no screenshot"; exit 1; }
for line in movie-end 'key back' close; do
    grep -q "^$line\$" "$work/session.script" || { echo "FAIL: '$line' not recorded"; exit 1; }
done
grep -q '"name":"SecondScene"' "$work/window.jsonl" || {
    echo "FAIL: the balloon tap did not reach the world chooser"; cat "$work/session.script"; exit 1; }

"$program" --headless --script "$work/session.script" --data-dir "$work/data2" \
    --trace "$work/replay.jsonl" --shots "$work/shots2" --clock 1503043061 --seed 3 \
    >/dev/null 2>"$work/replay.log" || { echo "FAIL: replay"; cat "$work/replay.log"; exit 1; }
# Log lines name the sound device and the folders, and the host's own intro movie (its sound a
# stream of the player) plays only in the window: a headless run ends it with movie-end at once.
# No game video plays on this route, so every stream line is the movie's. Everything else must
# match.
game_trace() { grep -v -e '"kind":"log"' -e '"op":"[a-zA-Z]*Stream"' "$1"; }
grep -q '"op":"playStream","path":"[^"]*/intro\.mp4"' "$work/window.jsonl" || {
    echo "FAIL: the intro movie's sound did not play through the game's audio"; exit 1; }
if ! diff <(game_trace "$work/window.jsonl") <(game_trace "$work/replay.jsonl"); then
    echo "FAIL: the replay's trace differs from the window session's"; cat "$work/session.script"
    exit 1
fi
[ -s "$work/shots2/shot-1.png" ] || { echo "FAIL: the replay did not take the screenshot"; exit 1; }
# Full screen covers the screen and shows the launch aspect with bars above and below.
"$program" --fullscreen --data-dir "$work/data3" >"$work/full.log" 2>&1 &
game=$!
window="$(timeout 20 xdotool search --sync --name '^Pebblox$' | head -1)"
[ -n "$window" ] || { echo "FAIL: no full-screen window"; cat "$work/full.log"; exit 1; }
sleep 1
xdotool key --window "$window" space                      # skips the intro movie
sleep 1
size="$(xdotool getwindowgeometry "$window" | awk '/Geometry/ {print $2}')"
[ "$size" = "1600x1200" ] || { echo "FAIL: the full-screen window is $size"; exit 1; }
wait_pixel is 800 20 "0 0 0" || { echo "FAIL: no bar above the picture"; exit 1; }
wait_pixel isnt 800 300 "0 0 0" || { echo "FAIL: nothing drawn in full screen"; exit 1; }
kill -TERM "$game"                                        # the window's close request
wait "$game" || { echo "FAIL: the full-screen program exited with $?"; exit 1; }
game=""
echo "1 passed, 0 failed"
