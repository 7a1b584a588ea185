#!/usr/bin/env bash
# Installs what is missing, builds everything into build/ and runs the game: in a window when
# a display is available, otherwise the built-in demo headlessly (screenshots to a folder).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
scripts/install-deps.sh
cmake --preset default
cmake --build --preset default
if [ ! -x build/bin/pebblox ]; then
    echo "The desktop program is not built yet; the engine and its tests are what exists so far."
    echo "Running the test suite instead."
    exec ctest --preset default
fi
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec build/bin/pebblox "$@"
fi
out="${PEBBLOX_DEMO_DIR:-$root/build/demo}"
echo "No display found: running the demo headlessly; screenshots go to $out"
exec build/bin/pebblox --headless --demo --shots "$out" "$@"
