#!/usr/bin/env bash
# Installs what is missing, builds everything into build/ and runs the game: in a window when
# a display is available, otherwise the whole visit of a child headlessly, as the demo, through
# the automation protocol (its screenshots and contact sheet go to a folder).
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
echo "No display found: running the demo visit headlessly; its screenshots and contact sheet go to $out"
# The visit finds what it taps in the running scene, on a fresh data directory of its own.
exec python3 tools/client/visit.py --program build/bin/pebblox --shots "$out" --contact-sheet
