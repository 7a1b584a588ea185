#!/usr/bin/env bash
# Installs the build into a temporary prefix and makes its Debian package; checks that the
# menu entry and the AppStream metadata validate, that the installed tree (moved elsewhere,
# as an unpacked package is) and the unpacked .deb both run the demo headlessly, that the
# package's dependencies were worked out from the linked libraries, and that lintian finds no
# error.
set -euo pipefail
build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

for tool in appstreamcli desktop-file-validate dpkg-deb dpkg-shlibdeps lintian cpack; do
    command -v "$tool" >/dev/null || fail "$tool is not installed"
done

cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; fail "cmake --install"; }
p="$work/prefix"
for f in bin/pebblox share/pebblox/assets/fonts/Overlock-Bold.ttf share/pebblox/host/intro.mp4 \
         share/applications/com.vellomir.pebblox.desktop \
         share/metainfo/com.vellomir.pebblox.metainfo.xml share/doc/pebblox/copyright; do
    [ -e "$p/$f" ] || fail "the install has no $f"
done
for size in 16 22 24 32 48 64 128 256 512; do
    icon="$p/share/icons/hicolor/${size}x${size}/apps/pebblox.png"
    [ -s "$icon" ] || fail "no ${size}px icon"
    # The PNG header's width and height (bytes 17 to 24) match the folder's size.
    [ "$(od -An -tx1 -j16 -N8 "$icon" | tr -d ' \n')" = "$(printf '%08x%08x' "$size" "$size")" ] ||
        fail "the ${size}px icon has another size"
done
desktop-file-validate "$p/share/applications/com.vellomir.pebblox.desktop" || fail "desktop entry"
grep -q '^Icon=pebblox$' "$p/share/applications/com.vellomir.pebblox.desktop" || fail "icon name"
appstreamcli validate --no-net "$p/share/metainfo/com.vellomir.pebblox.metainfo.xml" ||
    fail "AppStream metadata"

# The program finds the pack relative to itself, wherever the tree is.
mv "$p" "$work/moved"
"$work/moved/bin/pebblox" --headless --demo --shots "$work/shots-installed" \
    >"$work/installed.log" 2>&1 || { cat "$work/installed.log"; fail "the installed demo"; }
ls "$work"/shots-installed/contact-sheet-*.png >/dev/null 2>&1 ||
    fail "the installed demo wrote no contact sheet"
# Without a pack it names every place it looked.
mkdir -p "$work/bare/bin" && cp "$work/moved/bin/pebblox" "$work/bare/bin/"
status=0
"$work/bare/bin/pebblox" --headless --demo 2>"$work/bare.log" || status=$?
[ "$status" -eq 1 ] || fail "no pack gave status $status"
grep -q "tried $work/bare/assets, $work/bare/share/pebblox/assets" "$work/bare.log" ||
    { cat "$work/bare.log"; fail "the missing pack's message does not say where it looked"; }

(cd "$build" && cpack -G DEB -B "$work/package" >"$work/cpack.log" 2>&1) ||
    { cat "$work/cpack.log"; fail "cpack -G DEB"; }
deb="$(ls "$work"/package/pebblox_*.deb | head -1)"
[ -f "$deb" ] || fail "cpack made no .deb"
depends="$(dpkg-deb -f "$deb" Depends)"
for lib in libsdl2-2.0-0 libsdl2-mixer-2.0-0 libsqlite3-0 libavcodec59 libc6; do
    grep -q "$lib" <<<"$depends" || fail "the package does not depend on $lib: $depends"
done
dpkg-deb -x "$deb" "$work/root"
"$work/root/usr/bin/pebblox" --headless --demo --shots "$work/shots-deb" >"$work/deb.log" 2>&1 ||
    { cat "$work/deb.log"; fail "the unpacked package's demo"; }
ls "$work"/shots-deb/contact-sheet-*.png >/dev/null 2>&1 || fail "the package's demo wrote no sheet"
lintian --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || true
if grep -q '^E:' "$work/lintian.log"; then
    grep '^E:' "$work/lintian.log"; fail "lintian reports errors"
fi
grep '^W:' "$work/lintian.log" || true
echo "1 passed, 0 failed"
