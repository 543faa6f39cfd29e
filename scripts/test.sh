#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds, and runs every test.
#
# Stages (KVOTARIUM_TEST_STAGES picks a subset, e.g. "main"):
#   format    clang-format-14 over src, tests, fuzz, bench and tools: any difference fails
#   main      release build with warnings as errors; every CTest test
#   tidy      clang-tidy-14 with the checks of .clang-tidy over src and tools; any finding fails
#   sanitize  the whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer
#   fuzz      each libFuzzer target for KVOTARIUM_FUZZ_SECONDS (default 60)
#   emulated  cross builds (scripts/cross.sh has the whole of them): the core and word-list
#             tests for arm64 and for s390x (big-endian) under qemu user mode, and a smoke run
#             of the arm64 program on a virtual display
#   windows   the Windows build (scripts/cross.sh windows): mingw-w64, static; the core, word-list
#             and Win32 tests and the installer test under Wine in a fresh prefix; the zip and
#             the installer
#   web       the browser build (scripts/cross.sh web): Emscripten; the core, word-list and
#             combo-rules tests under node; the real page in Chromium, Firefox ESR and WebKitGTK
#
# How they run: first every selected stage's packages in one apt run; format; main's build with
# both cores; then windows and emulated, one after the other, beside main's tests, tidy, sanitize
# and web (see kv_beside_start), their output in build/ci-logs/beside.log, printed when one
# fails; fuzz last, with both cores to itself. Each stage prints its cost, and a summary of them
# ends the run, failed or not. A test that CTest reports as skipped, or a GoogleTest case
# skipped inside a passing test program, fails the run at the end unless this machine cannot
# avoid it (kv_unavoidable_skips below): on a machine that this script has set up nothing is
# skipped.
set -euo pipefail
source "$(dirname "$0")/common.sh"

kv_all_stages="format main tidy sanitize fuzz emulated windows web"
kv_stages=${KVOTARIUM_TEST_STAGES:-$kv_all_stages}
for stage in $kv_stages; do
    if [[ " $kv_all_stages " != *" $stage "* ]]; then
        kv_say "unknown stage '$stage'; the stages are: $kv_all_stages"
        exit 2
    fi
done
kv_selected() { [[ " $kv_stages " == *" $1 "* ]]; }

# The run's logs, costs and skips. A windows stage that runs beside the others is this script
# again (KVOTARIUM_TEST_LANE=1), which writes into the same folder.
kv_lane=${KVOTARIUM_TEST_LANE:-0}
kv_logs="$kv_root/build/ci-logs"
if [ "$kv_lane" -eq 0 ]; then
    rm -rf "$kv_logs"
    mkdir -p "$kv_logs"
    : >"$kv_logs/costs"
    : >"$kv_logs/skips"
fi
kv_epoch=${KVOTARIUM_TEST_EPOCH:-$(date +%s)}

# kv_cost <name> <start, s since the run's start> <result>: one line of the summary.
kv_now() { echo $(($(date +%s) - kv_epoch)); }
kv_cost() {
    local end
    end=$(kv_now)
    printf '%s %s %s %s\n' "$1" "$2" "$end" "$3" >>"$kv_logs/costs"
    kv_say "$1: $3 in $((end - $2)) s"
}

# The summary: every stage's cost, with when it ran (seconds since the start), so that the
# overlap shows; printed also when a stage fails.
kv_summary() {
    local name start end result
    kv_say "---- the stages' costs (s since the start: from-to) ----"
    while read -r name start end result; do
        kv_say "$(printf '%-10s %5d s  %5d-%-5d %s' "$name" $((end - start)) "$start" "$end" "$result")"
    done < <(sort -s -n -k2,2 "$kv_logs/costs")
    local whole
    whole=$(kv_now)
    kv_say "$(printf '%-10s %5d s  (%d min %d s)' whole "$whole" $((whole / 60)) $((whole % 60)))"
}

# The stage that is running, for the summary when it fails.
kv_current_stage=
kv_current_start=0
kv_lane_pid=
kv_on_exit() {
    local status=$?
    trap - EXIT INT TERM
    if [ -n "$kv_current_stage" ]; then
        kv_cost "$kv_current_stage" "$kv_current_start" "$kv_end_result"
    fi
    if [ -n "$kv_lane_pid" ]; then
        # A stage failed or the run was stopped: the stages beside it are stopped too (the
        # windows stage's exit trap ends its Wine server), as a later stage would not start.
        kv_say "stopping the stages beside it (their output: $kv_beside_log)"
        kill -TERM -- "-$kv_lane_pid" 2>/dev/null || true
        wait "$kv_lane_pid" 2>/dev/null || true
    fi
    if [ "$kv_lane" -eq 0 ]; then
        kv_summary
        if [ "$status" -eq 0 ]; then kv_say "all tests passed"; else kv_say "FAILED (exit code $status)"; fi
    fi
    exit "$status"
}
kv_end_result=FAILED
trap kv_on_exit EXIT
trap 'kv_end_result=stopped; exit 130' INT
trap 'kv_end_result=stopped; exit 143' TERM

# kv_run_stage <stage>: runs it with its cost recorded. The stage runs with set -e in force
# (no `if` around it), so a failing command fails it; the exit trap records the failure.
kv_run_stage() {
    kv_current_stage=$1
    kv_current_start=$(kv_now)
    "stage_$1"
    kv_cost "$1" "$kv_current_start" ok
    kv_current_stage=
}

# kv_ctest <test dir> [ctest options...]: ctest, its output kept in the run's logs, and the tests
# it skipped noted (kv_note_skips).
kv_ctest() {
    local dir=$1 log status=0
    shift
    log="$kv_logs/ctest-$kv_current_stage-$(printf '%s' "${dir#"$kv_root"/build/}" | tr / -).log"
    ctest --test-dir "$dir" "$@" 2>&1 | tee "$log" || status=$?
    kv_note_skips "$dir" "$log"
    return "$status"
}

# kv_note_skips <test dir> <ctest output>: the tests it skipped, as lines "stage test reason" in
# the run's list of skips, a GoogleTest case skipped inside a test program that passed (which
# CTest counts as a pass) as "stage test:Suite.Case reason". The reasons come from the tests'
# output in CTest's log: GoogleTest's message after "Skipped", the harness's "SKIPPED: ...".
kv_note_skips() {
    local dir=$1 log=$2 reasons
    reasons="$dir/Testing/Temporary/LastTest.log"
    [ -f "$reasons" ] || reasons=/dev/null
    awk -v stage="$kv_current_stage" '
        FNR == NR {
            if ($0 ~ /^[0-9]+\/[0-9]+ Test: /) { test = $3; next }
            if (after_skipped) { reason = $0; after_skipped = 0; next }
            if ($0 ~ /: Skipped$/) { after_skipped = 1; next }
            if ($0 ~ /^SKIPPED: /) { said[test] = substr($0, 10); next }
            if ($0 ~ /^\[  SKIPPED \] [^ ]+\.[^ ]+ \(/) {
                if (!seen[test ":" $4]++) print stage " " test ":" $4 " " reason
            }
            next
        }
        match($0, /^[[:space:]]*[0-9]+ - .* \(Skipped\)$/) {
            name = $0
            sub(/^[[:space:]]*[0-9]+ - /, "", name)
            sub(/ \(Skipped\)$/, "", name)
            print stage " " name " " (name in said ? said[name] : "(no reason given)")
        }' "$reasons" "$log" >>"$kv_logs/skips"
}

# What cannot run on some machines by their nature, as patterns of "stage test reason". Any
# other skip fails the run: this script installs and sets up what every test needs.
kv_unavoidable_skips=(
    # At the lowered descriptor limit the sanitizers' runtimes need descriptors of their own;
    # the main stage runs this scenario.
    "sanitize e2e_fault_too_many_open_files *"
    # arm64, s390x and WebAssembly have no x87 unit to serve as the oracle of the 80-bit
    # arithmetic; the main and sanitize stages check it against this machine's.
    "emulated core_*:* *no x87 unit*"
    "web core_*:* *no x87 unit*"
    # WebAssembly has no fork, and the browser's C library (musl) has English system texts only;
    # the list files' tests that need either are an entry of their own, skipped as a whole.
    "web wordlists_files_native_test:ListDirectory.* *needs a child process (fork), which WebAssembly has not"
    "web wordlists_files_native_test:SystemErrorTextTest.EnglishWhateverTheUsersLanguage *C library ?musl) has English ones only"
    "web wordlists_files_native_test (no reason given)"
)
if [ "$(id -u)" -ne 0 ]; then
    # Only root may mount a small file system to fill, and only root can make a folder that
    # refuses new files even to root's Wine (chattr +i). CI runs as root.
    kv_unavoidable_skips+=(
        "* wordlists_files_test:ListDirectory.FullDisk* *cannot mount a small tmpfs*"
        "windows wordlists_files_test:ListDirectory.FolderThatRefusesNewFiles* *no folder here refuses*"
    )
fi

# kv_check_skips: prints every skip; fails when one is not unavoidable.
kv_check_skips() {
    local line pattern unexpected=()
    [ -s "$kv_logs/skips" ] || return 0
    while read -r line; do
        for pattern in "${kv_unavoidable_skips[@]}"; do
            # shellcheck disable=SC2053
            if [[ $line == $pattern ]]; then
                kv_say "skipped, as it must be on this machine: $line"
                continue 2
            fi
        done
        unexpected+=("$line")
    done < <(sort -u "$kv_logs/skips")
    [ "${#unexpected[@]}" -eq 0 ] && return 0
    for line in "${unexpected[@]}"; do
        kv_say "SKIPPED: $line"
    done
    kv_say "${#unexpected[@]} test(s) skipped (stage, test, reason above; the whole output in $kv_logs)"
    return 1
}

if [ "$kv_lane" -eq 0 ]; then
    # Every selected stage's packages in one apt run.
    kv_cross_arches=()
    if kv_selected emulated; then kv_cross_arches+=(arm64 s390x); fi
    if kv_selected windows; then kv_cross_arches+=(windows); fi
    if kv_selected web; then kv_cross_arches+=(web); fi
    kv_current_stage=packages
    kv_current_start=$(kv_now)
    kv_ensure_packages "${kv_cross_arches[@]}"
    kv_ensure_locales
    kv_cost packages "$kv_current_start" ok
    kv_current_stage=
fi

# The C++ sources that the tools check, relative to the root.
kv_cxx_sources() {
    (cd "$kv_root" && find src tests fuzz bench tools -type f \( -name '*.cpp' -o -name '*.h' \) |
        LC_ALL=C sort)
}

stage_format() {
    kv_say "stage format: clang-format-14 over src, tests, fuzz, bench and tools"
    local files
    mapfile -t files < <(kv_cxx_sources)
    if ! (cd "$kv_root" && clang-format-14 --dry-run -Werror "${files[@]}"); then
        kv_say "stage format failed; run: clang-format-14 -i <the files above>"
        return 1
    fi
}

kv_main_dir="$kv_root/build/ci"
kv_main_build() {
    kv_build "$kv_main_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVOTARIUM_WERROR=ON
}

stage_main() {
    kv_say "stage main: build and test"
    kv_main_build
    # The stages beside start here: the Windows build meets these tests, which mostly wait.
    if [ -n "$kv_beside" ] && [ -z "$kv_lane_pid" ]; then kv_beside_start; fi
    kv_ctest "$kv_main_dir" --output-on-failure -j "$(nproc)"
}

# The main build's compile commands (its generated Qt sources included) serve clang-tidy.
# Every translation unit of src/ and tools/ is checked, and the headers of src/ with them.
stage_tidy() {
    kv_say "stage tidy: clang-tidy-14 over src and tools"
    kv_main_build
    # Only what this build compiles: the Win32 sources (src/platform/win32, the word lists'
    # Win32 seam) are compiled, warnings as errors, by the windows stage's mingw-w64 build.
    local files file
    mapfile -t files < <(kv_cxx_sources | grep -E '^(src|tools)/.*\.cpp$' | while read -r file; do
        grep -qF "\"file\": \"$kv_root/$file\"" "$kv_main_dir/compile_commands.json" &&
            printf '%s\n' "$file"
    done)
    if ! (cd "$kv_root" && printf '%s\n' "${files[@]}" |
        nice -n 10 xargs -P "$(nproc)" -n 4 clang-tidy-14 -p "$kv_main_dir" --quiet --warnings-as-errors='*' \
            >"$kv_main_dir/tidy.log" 2>&1); then
        grep -E 'warning:|error:' -A3 "$kv_main_dir/tidy.log" >&2 || tail -n 40 "$kv_main_dir/tidy.log" >&2
        kv_say "stage tidy failed; the whole output is in $kv_main_dir/tidy.log"
        return 1
    fi
}

# One clang build serves the sanitize and fuzz stages: everything under AddressSanitizer and
# UndefinedBehaviorSanitizer (any report aborts the test), plus the libFuzzer programs. -O1
# keeps the stacks readable and the build short; asserts stay on.
kv_sanitize_dir="$kv_root/build/ci-sanitize"
kv_sanitize_built=0
kv_sanitize_build() {
    [ "$kv_sanitize_built" -eq 1 ] && return
    kv_build "$kv_sanitize_dir" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
        -DCMAKE_CXX_COMPILER=clang++-14 -DKVOTARIUM_SANITIZE=ON -DKVOTARIUM_FUZZ=ON \
        -DKVOTARIUM_BENCH=OFF
    kv_sanitize_built=1
}
# Leak checking stays on for every test. The suppressions name only the toolkit's and the
# display stack's libraries, which the toolkit-free tests never load, so those tests are checked
# in full; in the GUI tests a leak is still reported unless one of its frames lies in Qt,
# fontconfig, X or GLib code.
kv_sanitizer_env() {
    export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1"
    export LSAN_OPTIONS="suppressions=$kv_root/scripts/lsan-toolkit.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
}

stage_sanitize() {
    kv_say "stage sanitize: the whole suite under AddressSanitizer and UndefinedBehaviorSanitizer"
    kv_sanitize_build
    kv_sanitizer_env
    # The window's random sessions: a few thousand steps more, under the sanitizers.
    export KVOTARIUM_MONKEY_ACTIONS=${KVOTARIUM_MONKEY_ACTIONS:-4000}
    # The GUI tests pick their platform themselves (offscreen; Xvfb for the end-to-end ones).
    kv_ctest "$kv_sanitize_dir" --output-on-failure -j "$(nproc)"
}

# kv_fuzz_one <target> <seconds>: one libFuzzer run over a working copy of the target's corpus
# (new inputs go there, never into the repository). A crash, a broken property, a leak or an
# input slower than ten seconds fails it and leaves the input in the work directory.
kv_fuzz_one() {
    local target=$1 seconds=$2 work="$kv_sanitize_dir/fuzz-work/$1"
    mkdir -p "$work/corpus"
    local seed
    for seed in "$kv_root/fuzz/corpus/$target/"*; do
        [ -e "$work/corpus/${seed##*/}" ] || cp "$seed" "$work/corpus/"
    done
    if "$kv_sanitize_dir/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 -dict="$kv_root/fuzz/$target.dict" \
        -artifact_prefix="$work/" "$work/corpus" >"$work/log" 2>&1; then
        kv_say "fuzz $target: $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/log" |
            grep -o '[0-9]*$') runs, no failure"
    else
        tail -n 60 "$work/log" >&2
        kv_say "fuzz $target FAILED; the input is in $work/ (crash-*, leak-*, timeout-*)."
        kv_say "Add it to fuzz/corpus/$target/ as a regression row once it is fixed."
        return 1
    fi
}

stage_fuzz() {
    local seconds=${KVOTARIUM_FUZZ_SECONDS:-60} target failed=0 pids=()
    kv_say "stage fuzz: each target for $seconds s under AddressSanitizer and UndefinedBehaviorSanitizer"
    kv_sanitize_build
    kv_sanitizer_env
    # As many targets at a time as there are cores.
    for target in str_to_float float_to_str decode_word_list list_set solve_proportion; do
        if [ "${#pids[@]}" -ge "$(nproc)" ]; then
            wait "${pids[0]}" || failed=1
            pids=("${pids[@]:1}")
        fi
        kv_fuzz_one "$target" "$seconds" &
        pids+=($!)
    done
    for pid in "${pids[@]}"; do
        wait "$pid" || failed=1
    done
    [ "$failed" -eq 0 ] || { kv_say "stage fuzz failed"; return 1; }
}

# The cross builds for arm64 and s390x, lean: only what proves that the same code gives the same
# results there. The arm64 program runs one end-to-end scenario: the window maps, a division
# by zero shows its error box, the next calculation gives the exact worked solution, and
# closing ends with exit code 0. The whole arm64 suite is `scripts/cross.sh arm64`.
stage_emulated() {
    local arch
    for arch in arm64 s390x; do
        kv_cross_select "$arch"
        kv_say "stage emulated: $arch, core and word-list tests under $kv_cross_qemu"
        kv_cross_configure
        local targets=(tests/core/all tests/wordlists/all)
        if [ "$kv_cross_gui" = ON ]; then targets+=(src/app/all); fi
        nice -n 10 cmake --build "$kv_cross_dir" -j "$(nproc)" --target "${targets[@]}"
        (
            kv_cross_test_env
            for tests in core wordlists; do
                kv_ctest "$kv_cross_dir/tests/$tests" --output-on-failure --no-tests=error \
                    -j "$(nproc)"
            done
        )
        if [ "$kv_cross_gui" = ON ]; then
            kv_say "stage emulated: the $arch program on a virtual display"
            kv_ctest "$kv_cross_dir/tests/e2e" --output-on-failure --no-tests=error \
                -R '^e2e_zero_time_amount$'
        fi
    done
}

# The whole of scripts/cross.sh web: the program and its tests in WebAssembly, under node and
# in the three browser engines.
stage_web() {
    kv_cross_select web
    kv_say "stage web: Emscripten build, tests under $kv_cross_qemu"
    kv_cross_configure
    nice -n 10 cmake --build "$kv_cross_dir" -j "$(nproc)"
    kv_ctest "$kv_cross_dir" --output-on-failure --no-tests=error -j "$(nproc)"
}

# The whole of scripts/cross.sh windows but its summary: everything it builds, every test under
# Wine. Each part's time is reported, the prefix's making apart (it is made fresh when missing).
stage_windows() {
    kv_cross_select windows
    kv_say "stage windows: mingw-w64 build, tests under Wine"
    local start=$SECONDS
    kv_cross_configure
    nice -n 10 cmake --build "$kv_cross_dir" -j "$(nproc)"
    kv_windows_check_imports
    kv_say "stage windows: built in $((SECONDS - start)) s"
    # clang-tidy over the Win32-only sources, which the tidy stage's Linux build never compiles,
    # with the mingw-w64 build's compile commands and headers.
    start=$SECONDS
    local gcc_include=/usr/lib/gcc/x86_64-w64-mingw32/12-posix/include/c++ files
    mapfile -t files < <(cd "$kv_root" && git ls-files --cached --others --exclude-standard \
        'src/platform/win32/*.cpp' 'src/wordlists/*_win32.cpp')
    if ! (cd "$kv_root" && nice -n 10 clang-tidy-14 -p "$kv_cross_dir" --quiet --warnings-as-errors='*' \
        --extra-arg=--target=x86_64-w64-mingw32 --extra-arg=-isystem"$gcc_include" \
        --extra-arg=-isystem"$gcc_include/x86_64-w64-mingw32" \
        --extra-arg=-isystem/usr/share/mingw-w64/include "${files[@]}" >"$kv_cross_dir/tidy.log" 2>&1); then
        grep -E 'warning:|error:' -A3 "$kv_cross_dir/tidy.log" >&2
        kv_say "stage windows: clang-tidy failed; the whole output is in $kv_cross_dir/tidy.log"
        return 1
    fi
    kv_say "stage windows: clang-tidy over ${#files[@]} Win32 sources in $((SECONDS - start)) s"
    (
        start=$SECONDS
        kv_cross_test_env
        kv_wine_check_tahoma
        kv_say "stage windows: Wine ready in $((SECONDS - start)) s"
        start=$SECONDS
        kv_ctest "$kv_cross_dir" --output-on-failure --no-tests=error -j "$(nproc)"
        kv_say "stage windows: tested in $((SECONDS - start)) s"
    )
}

# The stages that run beside the others: windows (much of it Wine waiting for its windows and
# desktop) and then emulated (builds and qemu), in a process group of their own (so that they
# can be stopped as a whole), as this script again, their output to one log. They start once
# the main stage has built: the windows build then meets main's tests, which mostly wait
# (end-to-end tests on virtual displays); Wine's tests meet the tidy stage and the sanitize
# build; the emulated builds meet the sanitize stage's tests and the web stage. Builds and clang-tidy run at a
# lower priority (nice 10), so the tests, whose waits are timed, get the processor first.
# Fuzz waits for them to end.
kv_beside=
kv_beside_log="$kv_logs/beside.log"
if kv_selected tidy || kv_selected sanitize || kv_selected main; then
    for stage in windows emulated; do
        if kv_selected "$stage"; then kv_beside+=" $stage"; fi
    done
fi
kv_beside_start() {
    kv_say "stages${kv_beside}: run beside the others; their output goes to $kv_beside_log"
    kv_beside_started=$(kv_now)
    KVOTARIUM_TEST_LANE=1 KVOTARIUM_TEST_STAGES="${kv_beside# }" KVOTARIUM_TEST_EPOCH=$kv_epoch \
        setsid bash "$kv_root/scripts/test.sh" </dev/null >"$kv_beside_log" 2>&1 &
    kv_lane_pid=$!
}
# kv_beside_wait: their result; their own lines (stages, parts, costs), or their whole output
# when one failed.
kv_beside_wait() {
    local status=0 pid=$kv_lane_pid stage
    kv_say "waiting for the stages${kv_beside}"
    wait "$pid" || status=$?
    kv_lane_pid=
    if [ "$status" -ne 0 ]; then
        cat "$kv_beside_log" >&2
        kv_say "stages${kv_beside} FAILED (exit code $status); the output is above and in $kv_beside_log"
        for stage in $kv_beside; do
            grep -q "^$stage " "$kv_logs/costs" || kv_cost "$stage" "$kv_beside_started" "FAILED or not run"
        done
        return "$status"
    fi
    grep '^kvotarium: ' "$kv_beside_log" >&2 || true
}

if [ "$kv_lane" -eq 1 ]; then
    for stage in $kv_stages; do kv_run_stage "$stage"; done
    exit 0
fi
if kv_selected format; then kv_run_stage format; fi
if kv_selected main; then kv_run_stage main; fi
if [ -n "$kv_beside" ] && [ -z "$kv_lane_pid" ]; then kv_beside_start; fi
# web after sanitize, in this lane: the lane beside is the longer one (Wine's tests), and the
# browser tests, which mostly wait on their pages, meet its emulated builds.
for stage in tidy sanitize web; do
    if kv_selected "$stage"; then kv_run_stage "$stage"; fi
done
if [ -n "$kv_lane_pid" ]; then
    kv_beside_wait
else
    for stage in windows emulated; do
        if kv_selected "$stage"; then kv_run_stage "$stage"; fi
    done
fi
# Last, with both cores to itself: its targets run for a fixed time each.
if kv_selected fuzz; then kv_run_stage fuzz; fi
kv_check_skips
