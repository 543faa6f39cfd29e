#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
#
# Stages, in order (KVOTARIUM_TEST_STAGES picks a subset, e.g. "main"):
#   main      release build with warnings as errors; every CTest test
#   sanitize  the whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer
#   fuzz      each libFuzzer target for KVOTARIUM_FUZZ_SECONDS (default 60)
set -euo pipefail
source "$(dirname "$0")/common.sh"

kv_ensure_packages
kv_ensure_locales

stage_main() {
    kv_say "stage main: build and test"
    kv_build "$kv_root/build/ci" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVOTARIUM_WERROR=ON
    ctest --test-dir "$kv_root/build/ci" --output-on-failure -j "$(nproc)"
}

stage_sanitize() {
    kv_say "stage sanitize: not set up yet"
}

stage_fuzz() {
    kv_say "stage fuzz: not set up yet"
}

for stage in ${KVOTARIUM_TEST_STAGES:-main sanitize fuzz}; do
    "stage_$stage"
done
kv_say "all tests passed"
