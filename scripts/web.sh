#!/usr/bin/env bash
# Builds Pebblox for the browser into build-web/ and serves it on localhost.
#   scripts/web.sh            install what is missing, build, pack the assets, serve
#   scripts/web.sh --no-serve the same without serving (the browser test uses this)
# Everything comes from Debian's packages (emscripten, node-acorn, libstb-dev, chromium) and
# Debian's source packages (pugixml); nothing is downloaded from anywhere else.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$root/build-web"
port="${PEBBLOX_WEB_PORT:-8640}"
serve=1
[ "${1:-}" = "--no-serve" ] && serve=0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

# The native build's packages first: the asset pack is made by the native asset tool.
"$root/scripts/install-deps.sh"
web_pkgs=(emscripten node-acorn libstb-dev chromium python3 dpkg-dev)
missing=()
for p in "${web_pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing missing packages: ${missing[*]}"
    $SUDO apt-get update -q
    $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Debian's source of pugixml, compiled by emscripten with the engine.
mkdir -p "$out/third_party" "$out/include/stb"
if [ ! -f "$out/third_party/pugixml-1.13/src/pugixml.cpp" ]; then
    src_list=/etc/apt/sources.list.d/pebblox-src.sources
    if ! grep -rqs "^Types:.*deb-src" /etc/apt/sources.list.d/ && ! grep -qs "^deb-src" /etc/apt/sources.list; then
        printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: bookworm\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' |
            $SUDO tee "$src_list" >/dev/null
        $SUDO apt-get update -q
    fi
    (cd "$out/third_party" && apt-get source -q pugixml)
fi
# Header-only libraries reach emscripten through links, never through /usr/include whole.
ln -sfn /usr/include/nlohmann "$out/include/nlohmann"
for h in stb_image.h stb_truetype.h; do ln -sfn "/usr/include/stb/$h" "$out/include/stb/$h"; done

# The asset pack, made natively.
cmake -S "$root" -B "$out/native" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPEBBLOX_BENCH=OFF >/dev/null
cmake --build "$out/native" -j4 --target pebblox_assets_pack

# The engine and the game to WebAssembly. Debian's emscripten finds its node modules here.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S "$root/hosts/web" -B "$out/wasm" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DPEBBLOX_WEB_THIRD_PARTY="$out/third_party" -DPEBBLOX_WEB_INCLUDE="$out/include" >/dev/null
cmake --build "$out/wasm" -j4 --target pebblox_web

# The site: the program, the pack as one preloaded file, our own page.
site="$out/site"
mkdir -p "$site"
cp "$out/wasm/site/pebblox.js" "$out/wasm/site/pebblox.wasm" "$site/"
[ -f "$out/wasm/site/pebblox.worker.js" ] && cp "$out/wasm/site/pebblox.worker.js" "$site/"
# Sounds and clips are not preloaded: each is fetched from media/ the first time it plays
# (engine/resources/web_files.js), which keeps the page's first download small.
if ! log=$(python3 /usr/share/emscripten/tools/file_packager.py "$site/pebblox.data" \
    --preload "$out/native/assets@/assets" --exclude '*.mp3' '*.mp4' \
    --js-output="$site/pebblox-data.js" 2>&1); then
    echo "$log" >&2
    exit 1
fi
rm -rf "$site/media"
python3 - "$out/native/assets" "$site" <<'PY'
import json, os, shutil, sys
assets, site = sys.argv[1], sys.argv[2]
media = {}
for folder, _, names in os.walk(assets):
    for name in sorted(names):
        if name.endswith((".mp3", ".mp4")):
            src = os.path.join(folder, name)
            rel = os.path.relpath(src, assets)
            os.makedirs(os.path.join(site, "media", os.path.dirname(rel)), exist_ok=True)
            shutil.copyfile(src, os.path.join(site, "media", rel))
            media[rel] = os.path.getsize(src)
with open(os.path.join(site, "pebblox-media.js"), "w") as f:
    f.write("// Written by scripts/web.sh: the pack's files fetched from media/ when first played.\n")
    f.write("var pebbloxMedia = " + json.dumps(media, sort_keys=True) + ";\n")
PY
rm -rf "$site/host"
cp -r "$out/native/host" "$site/host"
cp "$root/hosts/web/index.html" "$root/hosts/web/host.js" "$site/"
# Compressed copies beside the files that compress, sent by hosts/web/serve.py to a browser
# that accepts gzip, as any web server would send them.
find "$site" -name '*.gz' -delete
for f in "$site"/*.js "$site"/*.html "$site/pebblox.wasm" "$site/pebblox.data"; do
    gzip -9 -k -n -f "$f"
done
# The browser test's driver (tests/web): puppeteer-core from npm, driving Debian's chromium.
if [ ! -d "$out/driver/node_modules/puppeteer-core" ]; then
    mkdir -p "$out/driver"
    [ -f "$out/driver/package.json" ] || echo '{"name":"pebblox-web-driver","private":true}' >"$out/driver/package.json"
    command -v npm >/dev/null || $SUDO apt-get install -y -q --no-install-recommends npm
    (cd "$out/driver" && npm install --no-audit --no-fund --silent puppeteer-core@22)
fi
echo "Pebblox for the browser is in $site"

if [ "$serve" = 1 ]; then
    echo "Open http://localhost:$port/ in a browser (Ctrl+C stops the server)."
    exec python3 "$root/hosts/web/serve.py" "$site" "$port"
fi
