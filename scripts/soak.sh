#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Soak: a long run of the window's random user sessions (tests/window/monkey_test.cpp), outside
# CI. Its word lists always allow worked solutions, so that the soak exercises the answer and the
# memo, the path every real user takes. Reports what the steps reached (picks, completions, error
# boxes, worked solutions; at least a tenth of the steps must end in a worked solution), the
# growth of resident memory after warm-up (the first tenth of the steps; it must stay below
# 1 MiB) and the slowest step, then runs the sessions again under AddressSanitizer and checks
# that nothing leaks at exit.
#
#   scripts/soak.sh                  200000 steps, a fresh seed (printed)
#   KVOTARIUM_MONKEY_ACTIONS=N KVOTARIUM_MONKEY_SEED=S scripts/soak.sh
#   KVOTARIUM_SOAK_SANITIZE_ACTIONS  steps of the sanitizer run (default: the same number);
#                                    0 skips it
set -euo pipefail
source "$(dirname "$0")/common.sh"

kv_ensure_packages
kv_ensure_locales

actions=${KVOTARIUM_MONKEY_ACTIONS:-200000}
sanitize_actions=${KVOTARIUM_SOAK_SANITIZE_ACTIONS:-$actions}
seed=${KVOTARIUM_MONKEY_SEED:-$(od -An -N8 -tx8 /dev/urandom | tr -d ' ')}
seed=0x${seed#0x}
limit_kib=1024
# One session: one window, as in one run of the program used for a whole day. The CI test's
# sessions of fresh windows and fresh lists measure something else: a process that creates and
# destroys 100 windows, which the program never does.
export KVOTARIUM_MONKEY_SESSION_STEPS=${KVOTARIUM_MONKEY_SESSION_STEPS:-$actions}
export QT_QPA_PLATFORM=offscreen KVOTARIUM_MONKEY_SEED=$seed KVOTARIUM_MONKEY_REPORT=1
export KVOTARIUM_MONKEY_SOLVABLE=1

release="$kv_root/build/soak"
kv_say "soak: building the sessions in $release"
cmake -S "$kv_root" -B "$release" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKVOTARIUM_BENCH=OFF >/dev/null
cmake --build "$release" --target window_monkey_test -j "$(nproc)"

log="$release/soak.log"
kv_say "soak: $actions steps, seed $seed (log: $log)"
KVOTARIUM_MONKEY_ACTIONS=$actions "$release/tests/window/window_monkey_test" | tee "$log" |
    grep '^monkey:' >&2
solved=$(sed -n 's/^monkey: \([0-9]*\) of [0-9]* steps ended in a worked solution$/\1/p' "$log")
if [ -z "$solved" ]; then
    kv_say "soak FAILED: no count of worked solutions in $log"
    exit 1
fi
if [ $((solved * 10)) -lt "$actions" ]; then
    kv_say "soak FAILED: only $solved of $actions steps ended in a worked solution (at least a tenth must)"
    exit 1
fi
growth=$(sed -n 's/^monkey: .*growth \(-\?[0-9]*\) KiB$/\1/p' "$log")
if [ -z "$growth" ]; then
    kv_say "soak FAILED: no memory figures in $log"
    exit 1
fi
if [ "$growth" -ge "$limit_kib" ]; then
    kv_say "soak FAILED: resident memory grew by $growth KiB after warm-up (limit $limit_kib KiB)"
    exit 1
fi
kv_say "soak: resident memory grew by $growth KiB after warm-up (limit $limit_kib KiB)"

if [ "$sanitize_actions" -gt 0 ]; then
    # The sanitizer build of scripts/test.sh, with the same settings, so that neither
    # script builds it twice.
    sanitize="$kv_root/build/ci-sanitize"
    kv_say "soak: building the sessions under AddressSanitizer in $sanitize"
    cmake -S "$kv_root" -B "$sanitize" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DCMAKE_CXX_COMPILER=clang++-14 \
        -DKVOTARIUM_SANITIZE=ON -DKVOTARIUM_FUZZ=ON -DKVOTARIUM_BENCH=OFF >/dev/null
    cmake --build "$sanitize" --target window_monkey_test -j "$(nproc)"
    # Leaks are checked at exit; the suppressions name only the toolkit's and the display
    # stack's own libraries (scripts/lsan-toolkit.supp).
    export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1"
    export LSAN_OPTIONS="suppressions=$kv_root/scripts/lsan-toolkit.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    sanitize_log="$sanitize/soak.log"
    kv_say "soak: $sanitize_actions steps under the sanitizers, seed $seed (log: $sanitize_log)"
    if ! KVOTARIUM_MONKEY_ACTIONS=$sanitize_actions \
        "$sanitize/tests/window/window_monkey_test" >"$sanitize_log" 2>&1; then
        tail -n 60 "$sanitize_log" >&2
        kv_say "soak FAILED under the sanitizers"
        exit 1
    fi
    grep '^monkey:' "$sanitize_log" >&2
    kv_say "soak: no leak and no sanitizer report at exit"
fi
kv_say "soak passed"
