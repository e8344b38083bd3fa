#!/usr/bin/env bash
# Builds Grimhold with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test, then each
# libFuzzer harness for a short fixed budget (skipped, and said so, without clang), then builds the
# browser build and plays it in headless Chromium (scripts/web.sh --test).
# Installs the missing Debian packages first. Incremental: a second run rebuilds only what changed.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
jobs=${GRIMHOLD_JOBS:-$(nproc)}
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGRIMHOLD_SANITIZE=ON >/dev/null
cmake --build build/test -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build/test --output-on-failure -j "$jobs" "$@"
# Each harness replays its corpus (every crash found so far) and fuzzes for GRIMHOLD_FUZZ_SECONDS (10).
status=0
./scripts/fuzz.sh --quick || status=$?
if [ "$status" -eq 1 ]; then exit 1; fi
./scripts/web.sh --test
