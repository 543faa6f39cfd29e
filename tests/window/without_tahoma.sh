#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Usage: without_tahoma.sh PREFIX PROBE PROGRAM [ARGUMENTS...]
# Runs the Windows program PROGRAM under Wine in the prefix PREFIX, prepared as every prefix of
# the tests is (scripts/common.sh, kv_wine_prepare) but without Wine's Tahoma, so that the
# program's font is whatever sans this machine has in its place (DejaVu Sans, or Liberation
# Sans once fonts-liberation is installed). The window must keep its places in any font.
# PROBE (winprobe.exe) is asked first which face stands in: if it is Tahoma all the same, the
# run would prove nothing about another font, and it fails.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=../../scripts/common.sh
source "$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/scripts/common.sh"
if [ $# -lt 3 ]; then
    echo "usage: without_tahoma.sh PREFIX PROBE PROGRAM [ARGUMENTS...]" >&2
    exit 2
fi
prefix=$(mkdir -p "$1" && cd "$1" && pwd) probe=$2
shift 2
kv_wine_prepare "$prefix" without-tahoma
given=$(kv_wine_font_face "$probe" Tahoma)
if [ "${given#* }" = Tahoma ]; then
    echo "without_tahoma.sh: Wine gives Tahoma in $prefix although its font folder has none;" \
        "this run would not show the window in another font" >&2
    exit 1
fi
echo "without_tahoma.sh: Tahoma is drawn in ${given#* } here (text height ${given%% *} pixels)"
kv_wine64 "$@"
