#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds, and starts Kvotarium in the current directory, where its
# four word lists live (missing ones are created there).
#
# On a machine with no graphical display ($DISPLAY and $WAYLAND_DISPLAY both empty) it starts
# the program on a virtual display (Xvfb) instead, saves a screenshot of the window as a PNG,
# prints where, and closes the program.
set -euo pipefail
here=$(pwd)
source "$(dirname "$0")/common.sh"

kv_ensure_packages
build="$kv_root/build/run"
kv_say "building in $build"
kv_build "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DKVOTARIUM_BENCH=OFF
program="$build/src/app/kvotarium"

cd "$here"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    kv_say "no graphical display (\$DISPLAY and \$WAYLAND_DISPLAY are empty):" \
        "starting Kvotarium on a virtual display (Xvfb)"
    shot="$build/kvotarium-screenshot.png"
    python3 "$kv_root/tests/e2e/kvharness.py" screenshot "$program" "$shot" --cwd "$here"
    kv_say "screenshot of the window saved to $shot"
    kv_say "Kvotarium has been closed again"
    exit 0
fi
kv_say "starting Kvotarium in $here"
exec "$program"
