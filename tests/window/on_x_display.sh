#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Usage: on_x_display.sh COMMAND...
# Runs COMMAND on a virtual X display of its own (Xvfb on a display number Xvfb picks free, so
# that tests may run side by side) with openbox as the window manager, and ends both
# afterwards. Wine draws its windows there; without a window manager every window it closes
# costs it about two seconds. -noreset keeps the keyboard layout when the last client leaves.
set -euo pipefail
for tool in Xvfb openbox; do
    if ! command -v "$tool" >/dev/null; then
        echo "on_x_display.sh: $tool is missing" >&2
        exit 1
    fi
done
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$fifo" 2>/dev/null &
xvfb=$!
read -r display <"$fifo"
rm -f "$fifo"
export DISPLAY=":$display"
openbox --sm-disable >/dev/null 2>&1 &
openbox=$!
end() {
    kill "$openbox" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
    wait "$openbox" "$xvfb" 2>/dev/null || true
}
trap end EXIT
# openbox takes the display before the first window of the test needs it.
for _ in $(seq 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done
"$@"
