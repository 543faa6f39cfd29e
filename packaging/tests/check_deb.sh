#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# cpack -G DEB from the build folder: the package has the version, the architecture the
# program was built for (and a program of that machine inside), the computed dependencies, the
# files and a machine-readable copyright file; it installs and removes cleanly; lintian reports
# no errors and no warnings.
# Usage: check_deb.sh <build folder> <version> <Debian architecture>
set -euo pipefail
build=$1 version=$2 arch=$3
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail() { printf 'FAIL: %s\n' "$*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 ||
    { cat "$out/cpack.log" >&2; fail "cpack failed"; }
deb=$out/kvotarium_${version}_${arch}.deb
[ -f "$deb" ] || fail "no $deb; cpack made: $(ls "$out")"

[ "$(dpkg-deb -f "$deb" Package)" = kvotarium ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version is not $version"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] || fail "architecture is not $arch"
# The program's ELF machine: e_machine, the two bytes at 18, in the file's own byte order.
declare -A elf_machine=([amd64]="62 0" [arm64]="183 0" [s390x]="0 22")
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/bin/kvotarium >"$out/program"
machine=$(od -An -tu1 -j18 -N2 "$out/program" | xargs)
[ "$machine" = "${elf_machine[$arch]:-?}" ] ||
    fail "the program's ELF machine ($machine) is not $arch's"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 qt6-qpa-plugins; do
    grep -q "\b$lib\b" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
contents=$(dpkg-deb -c "$deb")
for f in ./usr/bin/kvotarium ./usr/bin/kvotarium-launcher \
         ./usr/share/applications/org.example.Kvotarium.desktop \
         ./usr/share/metainfo/org.example.Kvotarium.metainfo.xml \
         ./usr/share/icons/hicolor/48x48/apps/org.example.Kvotarium.png \
         ./usr/share/icons/hicolor/scalable/apps/org.example.Kvotarium.svg; do
    grep -q " $f\$" <<<"$contents" || fail "the package lacks $f"
done

# The licence, machine-readable (lintian checks the format in detail).
copyright=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/kvotarium/copyright)
grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
    <<<"$copyright" || fail "the copyright file is not in the machine-readable format"
grep -qx 'License: GPL-3.0-or-later' <<<"$copyright" || fail "the copyright file names no GPL-3.0-or-later"

# Installed into a scratch dpkg root and removed again: every file lands where the listing says,
# and removing the package takes every one of them away, folders included, and leaves no trace
# in dpkg's database (no configuration files, so nothing for a purge).
root=$out/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
dpkg_root() { dpkg --root="$root" --force-not-root --log=/dev/null "$@" >"$out/dpkg.log" 2>&1 ||
    { cat "$out/dpkg.log" >&2; fail "dpkg $*"; }; }
# A package for another machine (a cross build) installs here only by force; its files are
# what is checked.
force=--force-depends
[ "$arch" = "$(dpkg --print-architecture)" ] || force=--force-depends,architecture
dpkg_root "$force" -i "$deb"
for f in /usr/bin/kvotarium /usr/bin/kvotarium-launcher \
         /usr/share/applications/org.example.Kvotarium.desktop; do
    [ -e "$root$f" ] || fail "not installed: $f"
done
dpkg_root -r kvotarium
left=$(cd "$root" && find . -mindepth 1 -not -path './var' -not -path './var/lib' \
    -not -path './var/lib/dpkg' -not -path './var/lib/dpkg/*')
[ -z "$left" ] || fail "left behind after removal: $left"
if dpkg-query --admindir="$root/var/lib/dpkg" -W kvotarium >/dev/null 2>&1; then
    fail "dpkg still knows kvotarium after removal: $(dpkg-query --admindir="$root/var/lib/dpkg" \
        -W -f '${db:Status-Abbrev}' kvotarium)"
fi

status=0
lintian --fail-on error,warning --info "$deb" >"$out/lintian.log" 2>&1 || status=$?
grep -v "running with root privileges is not recommended" "$out/lintian.log" || true
[ "$status" -eq 0 ] || fail "lintian reports errors"
echo "package ok: $(basename "$deb"), Depends: $depends"
