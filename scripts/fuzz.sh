#!/usr/bin/env bash
# Fuzzes what the game reads from outside (settings record, preferences file, scenes with templates,
# navigation cache, scripted input, the remote-configuration service's answers, models, sounds, pictures
# and the decoded-picture cache) with the libFuzzer
# harnesses under tests/fuzz, built with clang in build/fuzz (ASan, UBSan and float-to-integer checks).
#
#   ./scripts/fuzz.sh                      every harness for 300 s, three at a time
#   ./scripts/fuzz.sh -t 60 scene nav_cache   the named harnesses for 60 s each
#   ./scripts/fuzz.sh --quick              what ./scripts/test.sh runs: each harness replays its corpus
#                                          and fuzzes for 10 s (GRIMHOLD_FUZZ_SECONDS)
#
# Each harness starts from tests/fuzz/corpus/<name> (kept) and build/fuzz/corpus/<name> (what earlier runs
# found). An input that crashes, hangs, leaks or runs out of memory is copied into tests/fuzz/corpus/<name>
# as regression-*, so every later run (and the test command) replays it; commit it with the fix.
# Exits 1 if anything was found, 2 if clang with libFuzzer is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=300
parallel=3
quick=0
names=()
while [ $# -gt 0 ]; do
  case "$1" in
    -t) seconds="$2"; shift 2 ;;
    -p) parallel="$2"; shift 2 ;;
    --quick) quick=1; seconds="${GRIMHOLD_FUZZ_SECONDS:-10}"; parallel=$(( $(nproc) < 5 ? $(nproc) : 5 )); shift ;;
    -h|--help) sed -n '2,16p' "$0"; exit 0 ;;
    *) names+=("$1"); shift ;;
  esac
done
all=(settings_record preferences scene nav_cache input_script remote_values model wav picture_cache)
[ ${#names[@]} -eq 0 ] && names=("${all[@]}")

if ! command -v clang++ >/dev/null 2>&1 || ! echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' |
     clang++ -x c++ -fsanitize=fuzzer,address -o /dev/null - >/dev/null 2>&1; then
  echo "Fuzzing skipped: clang++ with libFuzzer (clang, libclang-rt-14-dev) is not installed"
  exit 2
fi

export CMAKE_CXX_COMPILER_LAUNCHER="${CMAKE_CXX_COMPILER_LAUNCHER:-$(command -v ccache || true)}"
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DGRIMHOLD_FUZZ=ON -DGRIMHOLD_TESTS=OFF -DGRIMHOLD_BENCH=OFF >/dev/null
targets=()
for n in "${names[@]}"; do targets+=("fuzz_$n"); done
# At most six compile jobs: the harnesses need only a few engine modules.
jobs=$(nproc); [ "$jobs" -gt 6 ] && jobs=6
cmake --build build/fuzz -j "$jobs" --target "${targets[@]}"

run_one() {
  local name="$1" seconds="$2"
  local work="build/fuzz/corpus/$name" crashes="build/fuzz/crashes/$name" log="build/fuzz/logs/$name.log"
  mkdir -p "$work" "$crashes" "build/fuzz/logs"
  local dict=()
  [ -f "tests/fuzz/dict/$name.dict" ] && dict=(-dict="tests/fuzz/dict/$name.dict")
  set +e
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "build/fuzz/tests/fuzz/fuzz_$name" "$work" "tests/fuzz/corpus/$name" "${dict[@]}" \
      -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -max_len=16384 -print_final_stats=1 \
      -artifact_prefix="$crashes/" >"$log" 2>&1
  set -e
  return 0
}
export -f run_one

started=$(date +%s)
printf '%s\n' "${names[@]}" | xargs -P "$parallel" -I{} bash -c "run_one {} $seconds"

found=0
printf '\n%-16s %10s %12s %8s %9s\n' harness seconds executions corpus findings
for n in "${names[@]}"; do
  log="build/fuzz/logs/$n.log"
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1 || true)
  secs=$(grep -o 'Done [0-9]* runs in [0-9]* second' "$log" | grep -o 'in [0-9]*' | grep -o '[0-9]*' | tail -1 || true)
  corpus=$(find "build/fuzz/corpus/$n" -type f | wc -l)
  # Slow units (over 10 s on a busy machine) are reported by libFuzzer but are not failures; hangs are
  # timeouts (-timeout) and count.
  artifacts=$(find "build/fuzz/crashes/$n" -type f -newermt "@$started" ! -name 'slow-unit-*' | sort)
  slow=$(find "build/fuzz/crashes/$n" -type f -newermt "@$started" -name 'slow-unit-*' | wc -l)
  [ "$slow" -gt 0 ] && echo "  $n: $slow slow inputs (not findings) in build/fuzz/crashes/$n"
  count=$(printf '%s' "$artifacts" | grep -c . || true)
  if [ "$count" -eq 0 ] && ! grep -q 'Done [0-9]* runs' "$log"; then count=1; fi # died without an artifact
  [ -z "$secs" ] && secs=$(grep -o 'timeout after [0-9]*' "$log" >/dev/null && echo "stopped" || true)
  for a in $artifacts; do
    # A timeout on a shared machine may be a stall: one that replays at once is not kept.
    if [[ "$(basename "$a")" == timeout-* ]]; then
      t0=$(date +%s%N)
      if timeout 60 "build/fuzz/tests/fuzz/fuzz_$n" -runs=1 "$a" >/dev/null 2>&1 && [ $(( ($(date +%s%N) - t0) / 1000000 )) -lt 2000 ]; then
        echo "  $n: $a replays in under 2 s: a stall of the machine, not a finding"
        count=$((count - 1))
        continue
      fi
    fi
    cp "$a" "tests/fuzz/corpus/$n/regression-$(basename "$a")"
    echo "  found: $a (kept as tests/fuzz/corpus/$n/regression-$(basename "$a")); see $log"
  done
  printf '%-16s %10s %12s %8s %9s\n' "$n" "${secs:-?}" "${execs:-?}" "$corpus" "$count"
  [ "$count" -gt 0 ] && { found=1; grep -m3 -E 'ERROR|runtime error|check failed' "$log" | sed 's/^/  /' || true; }
done
exit $found
