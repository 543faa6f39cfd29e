#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds, and runs every test.
#
# Stages, in order (KVOTARIUM_TEST_STAGES picks a subset, e.g. "main"):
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
set -euo pipefail
source "$(dirname "$0")/common.sh"

kv_setup_start=$SECONDS
kv_ensure_packages
kv_ensure_locales
kv_say "packages and locales ready in $((SECONDS - kv_setup_start)) s"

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
    ctest --test-dir "$kv_main_dir" --output-on-failure -j "$(nproc)"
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
        xargs -P "$(nproc)" -n 4 clang-tidy-14 -p "$kv_main_dir" --quiet --warnings-as-errors='*' \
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
    ctest --test-dir "$kv_sanitize_dir" --output-on-failure -j "$(nproc)"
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
    for target in str_to_float float_to_str decode_word_list solve_proportion; do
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
        kv_cross_ensure_packages
        kv_cross_configure
        local targets=(tests/core/all tests/wordlists/all)
        if [ "$kv_cross_gui" = ON ]; then targets+=(src/app/all); fi
        cmake --build "$kv_cross_dir" -j "$(nproc)" --target "${targets[@]}"
        (
            kv_cross_test_env
            for tests in core wordlists; do
                ctest --test-dir "$kv_cross_dir/tests/$tests" --output-on-failure \
                    --no-tests=error -j "$(nproc)"
            done
        )
        if [ "$kv_cross_gui" = ON ]; then
            kv_say "stage emulated: the $arch program on a virtual display"
            ctest --test-dir "$kv_cross_dir/tests/e2e" --output-on-failure --no-tests=error \
                -R '^e2e_zero_time_amount$'
        fi
    done
}

# The whole of scripts/cross.sh windows but its summary: everything it builds, every test under
# Wine. Each part's time is reported, the prefix's making apart (it is made fresh when missing).
stage_windows() {
    kv_cross_select windows
    kv_say "stage windows: mingw-w64 build, tests under Wine"
    local start=$SECONDS
    kv_cross_ensure_packages
    kv_say "stage windows: packages ready in $((SECONDS - start)) s"
    start=$SECONDS
    kv_cross_configure
    cmake --build "$kv_cross_dir" -j "$(nproc)"
    kv_windows_check_imports
    kv_say "stage windows: built in $((SECONDS - start)) s"
    # clang-tidy over the Win32-only sources, which the tidy stage's Linux build never compiles,
    # with the mingw-w64 build's compile commands and headers.
    start=$SECONDS
    local gcc_include=/usr/lib/gcc/x86_64-w64-mingw32/12-posix/include/c++ files
    mapfile -t files < <(cd "$kv_root" && git ls-files --cached --others --exclude-standard \
        'src/platform/win32/*.cpp' 'src/wordlists/*_win32.cpp')
    if ! (cd "$kv_root" && clang-tidy-14 -p "$kv_cross_dir" --quiet --warnings-as-errors='*' \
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
        ctest --test-dir "$kv_cross_dir" --output-on-failure --no-tests=error -j "$(nproc)"
        kv_say "stage windows: tested in $((SECONDS - start)) s"
    )
}

# Each stage's cost, so that the whole run's time can be kept in bounds stage by stage.
kv_stage_costs=()
for stage in ${KVOTARIUM_TEST_STAGES:-format main tidy sanitize fuzz emulated windows}; do
    stage_start=$SECONDS
    "stage_$stage"
    kv_stage_costs+=("$stage $((SECONDS - stage_start)) s")
done
kv_say "all tests passed; the stages took: $(IFS=,; printf '%s' "${kv_stage_costs[*]}" | sed 's/,/, /g')"
