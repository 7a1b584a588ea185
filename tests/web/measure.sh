#!/usr/bin/env bash
# Prints the web build's figures beside the native program's, measured in one run: the
# download before the title shows, the first frame with the files cached, and the game's own
# CPU per frame on the title and on town map 1 at 1440 x 960 (the page in headless Chromium,
# then the native program drawing with the same renderer into an offscreen target).
# Needs scripts/web.sh --no-serve to have been run.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
web="$root/build-web"
for need in "$web/site/pebblox.wasm" "$web/driver/node_modules/puppeteer-core" "$web/native/build.ninja"; do
    [ -e "$need" ] || { echo "$need is missing: run scripts/web.sh --no-serve first" >&2; exit 1; }
done
cmake --build "$web/native" -j4 --target native_frame_probe >/dev/null
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
env NODE_PATH="$web/driver/node_modules" node "$root/tests/web/measure.js" "$web/site"
"$web/native/tests/native_frame_probe" "$web/native/assets" 2>/dev/null | grep '^figure:'
