#!/usr/bin/env bash
# cpack -G DEB from the build folder: the package has the version, the architecture the
# program was built for (and a program of that machine inside), the computed dependencies and
# the files, and lintian reports no errors.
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
for f in ./usr/bin/kvotarium ./usr/share/applications/org.example.Kvotarium.desktop \
         ./usr/share/metainfo/org.example.Kvotarium.metainfo.xml \
         ./usr/share/icons/hicolor/48x48/apps/org.example.Kvotarium.png \
         ./usr/share/icons/hicolor/scalable/apps/org.example.Kvotarium.svg; do
    grep -q " $f\$" <<<"$contents" || fail "the package lacks $f"
done

status=0
lintian --fail-on error --info "$deb" >"$out/lintian.log" 2>&1 || status=$?
grep -v "running with root privileges is not recommended" "$out/lintian.log" || true
[ "$status" -eq 0 ] || fail "lintian reports errors"
echo "package ok: $(basename "$deb"), Depends: $depends"
