#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Kvotarium for another machine on this Debian 12 amd64 machine, runs its tests there
# under emulation (qemu user mode, Wine), and packs it.
#
# Usage: scripts/cross.sh ARCH [--no-tests] [--serve]
#   arm64  the whole program and every test into build/arm64; runs the whole CTest suite under
#          qemu-aarch64-static (the window's tests on Qt's offscreen platform, the end-to-end
#          tests on Xvfb, with longer waits); then makes the package
#          build/arm64/kvotarium_<version>_arm64.deb, its dependencies from dpkg-shlibdeps.
#   s390x  a big-endian machine: the core and the word lists with their tests into build/s390x
#          (no window), run under qemu-s390x-static.
#   windows  64-bit Windows with mingw-w64, static, into build/windows; runs the tests under
#          Wine in a fresh prefix there (build/windows/wine), the installer test among them;
#          makes kvotarium-<version>-windows-x64.zip and kvotarium-<version>-setup.exe.
#   web    the browser: WebAssembly with Emscripten, the program and its page into build/web;
#          runs the tests (those of the core, the word lists and the combo box's rules under
#          node, the site's own with python3); makes the site build/web/site and its package
#          build/web/kvotarium-<version>-web.zip.
#   --no-tests  builds (and packs) only.
#   --serve     (web) then serves the site and the four word lists of the current folder on
#          http://127.0.0.1:PORT/ (a free port, or $KVOTARIUM_PORT) until Ctrl+C.
#
# It installs what is missing (as root or with sudo): this machine's packages from
# scripts/packages.txt, the target's architecture for dpkg, the cross compiler, qemu-user-static,
# and the target's Qt and GoogleTest development packages through Debian multiarch; for windows
# mingw-w64, Wine, fonts-wine, NSIS and GoogleTest's sources instead; for web Emscripten, node,
# fonts-wine, librsvg2-bin, the tools that make the site small (fonttools, binaryen, terser,
# pngquant, zopfli), GoogleTest's sources, and Chromium, Firefox ESR and WebKitGTK's WebDriver
# for the browser tests.
set -euo pipefail
source "$(dirname "$0")/common.sh"

usage() {
    sed -n '5,23s/^# \{0,1\}//p' "$0" >&2
    exit 2
}
[ $# -ge 1 ] || usage
arch=$1
shift
run_tests=1
serve=0
for option in "$@"; do
    case "$option" in
    --no-tests) run_tests=0 ;;
    --serve) serve=1 ;;
    *) usage ;;
    esac
done
kv_cross_select "$arch" || usage
if [ "$serve" -eq 1 ] && [ "$arch" != web ]; then
    kv_say "--serve is for web only"
    usage
fi

kv_ensure_packages "$arch"
kv_ensure_locales

kv_say "building for $arch in $kv_cross_dir"
kv_cross_configure
cmake --build "$kv_cross_dir" -j "$(nproc)"

if [ "$kv_cross_windows" -eq 1 ]; then
    kv_windows_check_imports
fi

if [ "$run_tests" -eq 1 ]; then
    kv_say "running the tests under $kv_cross_qemu"
    kv_cross_test_env
    ctest --test-dir "$kv_cross_dir" --output-on-failure -j "$(nproc)"
fi

if [ "$kv_cross_windows" -eq 1 ]; then
    for package in "$kv_cross_dir"/kvotarium-*-windows-x64.zip "$kv_cross_dir"/kvotarium-*-setup.exe; do
        kv_say "package: $package ($(stat -c %s "$package") bytes)"
    done
fi

if [ "$arch" = web ]; then
    kv_web_report
elif [ "$kv_cross_gui" = ON ] && [ "$kv_cross_windows" -eq 0 ]; then
    (cd "$kv_cross_dir" && cpack -G DEB >/dev/null)
    deb=$(ls "$kv_cross_dir"/kvotarium_*_"$arch".deb)
    kv_say "package: $deb"
    kv_say "Depends: $(dpkg-deb -f "$deb" Depends)"
fi
kv_say "done: $arch"
if [ "$serve" -eq 1 ]; then
    kv_web_serve
fi
