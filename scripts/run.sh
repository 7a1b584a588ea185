#!/usr/bin/env bash
# Installs what is missing, builds everything into build/ and runs the game: in a window when
# a display is available, otherwise the built-in demo headlessly (screenshots to a folder).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
scripts/install-deps.sh
cmake --preset default
cmake --build --preset default
# The program exits with status 3 when there is no display to open its window on.
status=0
build/bin/pebblox "$@" || status=$?
[ "$status" -eq 3 ] || exit "$status"
out="${PEBBLOX_DEMO_DIR:-$root/build/demo}"
echo "No display found: running the demo headlessly; its screenshots and contact sheet go to $out"
# The demo's taps are placed for the default 3:2 frame, so it runs with its own options.
exec build/bin/pebblox --headless --demo --shots "$out"
