#!/usr/bin/env bash
# Runs the browser test against build-web/, or reports it skipped (exit 77) when the web build
# or its driver was not made.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
web="$root/build-web"
for need in "$web/site/pebblox.wasm" "$web/site/pebblox.data" "$web/driver/node_modules/puppeteer-core" /usr/bin/chromium; do
    if [ ! -e "$need" ]; then
        echo "SKIPPED: $need is missing; scripts/web.sh --no-serve makes the web build and its test driver"
        exit 77
    fi
done
exec env NODE_PATH="$web/driver/node_modules" node "$root/tests/web/browser_test.js" "$web/site" "$@"
