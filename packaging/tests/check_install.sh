#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# cmake --install into an empty folder: the program, the desktop entry, the metainfo, the
# hicolor icons and the manual page land where a desktop looks for them, pass their validators
# and agree on the desktop id.
# Usage: check_install.sh <build folder> <desktop id>
set -euo pipefail
build=$1 id=$2
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
fail() { printf 'FAIL: %s\n' "$*" >&2; exit 1; }

cmake --install "$build" --prefix "$dest/usr" >/dev/null
usr=$dest/usr
for f in bin/kvotarium bin/kvotarium-launcher \
         share/applications/$id.desktop \
         share/metainfo/$id.metainfo.xml \
         share/icons/hicolor/scalable/apps/$id.svg \
         share/icons/hicolor/48x48/apps/$id.png \
         share/man/man1/kvotarium.1.gz \
         share/doc/kvotarium/copyright; do
    [ -f "$usr/$f" ] || fail "not installed: $f"
done
[ -x "$usr/bin/kvotarium" ] || fail "bin/kvotarium is not executable"
[ -x "$usr/bin/kvotarium-launcher" ] || fail "bin/kvotarium-launcher is not executable"
[ "$(readlink "$usr/share/man/man1/kvotarium-launcher.1.gz")" = kvotarium.1.gz ] ||
    fail "the launcher's manual page is not a link to kvotarium.1.gz"

# The PNG's width and height, big-endian at bytes 16..23 of its header.
size=$(od -An -tu1 -j16 -N8 "$usr/share/icons/hicolor/48x48/apps/$id.png" | tr -s ' ')
[ "$size" = " 0 0 0 48 0 0 0 48" ] || fail "the hicolor PNG is not 48x48: $size"
grep -q '<svg' "$usr/share/icons/hicolor/scalable/apps/$id.svg" || fail "the scalable icon is no SVG"

desktop-file-validate "$usr/share/applications/$id.desktop"
appstreamcli validate --pedantic --no-net "$usr/share/metainfo/$id.metainfo.xml" >/dev/null

grep -qx "Icon=$id" "$usr/share/applications/$id.desktop" || fail "Icon= is not $id"
# The menu starts the program through the launcher, in a folder of its own.
grep -qx "Exec=kvotarium-launcher" "$usr/share/applications/$id.desktop" ||
    fail "Exec= is not kvotarium-launcher"
for keyword in regning forholdstall kvotient; do
    grep -q "^Keywords\[nb\]=\(.*;\)\?$keyword;" "$usr/share/applications/$id.desktop" ||
        fail "the Norwegian keywords lack $keyword"
done
grep -q '^Name\[nb\]=' "$usr/share/applications/$id.desktop" || fail "no Norwegian name"
grep -q '^Comment\[nb\]=' "$usr/share/applications/$id.desktop" || fail "no Norwegian comment"
grep -q "<id>$id</id>" "$usr/share/metainfo/$id.metainfo.xml" || fail "metainfo id is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" \
    "$usr/share/metainfo/$id.metainfo.xml" || fail "metainfo launchable is not $id.desktop"
# The program hands Qt the same desktop id (QGuiApplication::setDesktopFileName).
grep -qa "$id" "$usr/bin/kvotarium" || fail "the program does not name the desktop id $id"
echo "installed and valid: $id"
