#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up of the window against a minimal Qt 6 Widgets program (one label), measured from
# outside the processes: time to the first mapped window (hyperfine around startup_probe) and
# peak resident memory up to that moment (startup_probe's wait4). Runs on its own Xvfb display
# without a window manager.
#
#   bench/startup/measure.sh [BUILD_DIR] [PROGRAM]
#
# BUILD_DIR holds the built bench/startup programs (default build/window). PROGRAM is the
# window program to measure (default: the real kvotarium when it shows a window, else
# startup_window, the window's start-up on its own). Cases, each in a working folder of its own:
#   default   the four list files as a first start creates them, one entry each
#   large     100,000 entries in each of the four files
# Goals: default within 1.3x the baseline's time and 1.2x its peak memory; large within one
# second of default.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build/window}" && pwd)
bench=$build/bench/startup
probe=$bench/startup_probe
baseline=$bench/baseline_label
runs=${KVOTARIUM_STARTUP_RUNS:-30}

work=$(mktemp -d)
xvfb_pid=
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number once it accepts clients: a number
# chosen here could be another program's display, which ends under the measurement. -noreset:
# a server that resets whenever its last client leaves refuses the next start now and then.
Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
export DISPLAY=:$(head -n 1 "$work/display")
export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

program=${2:+$(realpath "$2")}
if [ -z "$program" ]; then
    program=$bench/startup_window
    if [ -x "$build/src/app/kvotarium" ] &&
        (cd "$work" && "$probe" "$build/src/app/kvotarium" >/dev/null 2>&1); then
        program=$build/src/app/kvotarium
    fi
fi
echo "measuring: $program"

mkdir -p "$work/default" "$work/large" "$work/baseline"
(cd "$work/default" && "$probe" "$program" >/dev/null) # a first start creates the files
python3 - "$work/large" <<'PY'
import pathlib, sys
d = pathlib.Path(sys.argv[1])
n = 100_000
lists = {
    "mengde.txt": (str(i) for i in range(1, n + 1)),
    "enhet.txt": (f"enhet{i}" for i in range(n)),
    "gjerning.txt": (f"klarer å åpne pakke nummer {i} i løpet av" for i in range(n)),
    "tidsenhet.txt": (f"tidsenhet{i}" for i in range(n)),
}
for name, entries in lists.items():
    (d / name).write_bytes("".join(e + "\r\n" for e in entries).encode("cp1252"))
PY

# The median of one column of the probe's line (2: peak KiB, 3: CPU seconds) over 15 starts.
probe_median() {
    local column=$1 dir=$2
    shift 2
    for _ in $(seq 15); do (cd "$dir" && "$probe" "$@") | awk -v c="$column" '{print $c}'; done |
        sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'
}

hyperfine --style basic --warmup 3 --runs "$runs" --export-json "$work/times.json" \
    -n baseline "cd $work/baseline && $probe $baseline" \
    -n default "cd $work/default && $probe $program" \
    -n large "cd $work/large && $probe $program"

figures=()
for column in 2 3; do
    figures+=("$(probe_median "$column" "$work/baseline" "$baseline")")
    figures+=("$(probe_median "$column" "$work/default" "$program")")
    figures+=("$(probe_median "$column" "$work/large" "$program")")
done

python3 - "$work/times.json" "${figures[@]}" <<'PY'
import json, sys
times = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
base, default, large = (times[k]["median"] for k in ("baseline", "default", "large"))
mb, md, ml = (int(x) for x in sys.argv[2:5])
cb, cd, cl = (float(x) for x in sys.argv[5:8])
print()
print("medians              baseline      default        large")
print(f"time to first window {base*1000:8.1f} ms {default*1000:8.1f} ms {large*1000:9.1f} ms")
print(f"CPU time until then  {cb*1000:8.1f} ms {cd*1000:8.1f} ms {cl*1000:9.1f} ms")
print(f"peak memory          {mb/1024:8.1f} MiB{md/1024:8.1f} MiB{ml/1024:9.1f} MiB")
print(f"default/baseline: time {default/base:.2f}x, CPU {cd/cb:.2f}x (goal 1.3x);"
      f" memory {md/mb:.2f}x (goal 1.2x)")
print(f"large - default: time {(large-default)*1000:.0f} ms, CPU {(cl-cd)*1000:.0f} ms"
      " (goal under 1000 ms)")
PY
