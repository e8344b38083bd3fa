#!/usr/bin/env bash
# Builds the benchmarks optimised and runs them.
#
#   ./scripts/bench.sh [-j N] [ARGS...]                runs everything under bench/; ARGS go to each
#                                                      Google Benchmark (bench_workload runs its 3600 frames)
#   ./scripts/bench.sh --base COMMIT [--rounds N] [-j N]
#                                                      builds COMMIT in a folder of its own (with this tree's
#                                                      bench/workload), then runs the house workload (headless
#                                                      and windowed), the game's house in bench_render (the
#                                                      default level, LP_NUM_THREADS=2) and the game's launch
#                                                      for both builds in one run, alternating, and prints each
#                                                      figure's median for both and the ratio new / base
#
# The workload file is found by bench_workload (see its --help); GRIMHOLD_WORKLOAD overrides it.
# Windowed runs use SDL's offscreen driver unless SDL_VIDEODRIVER is already set.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

base=""
rounds=5
jobs=$(nproc)
passthrough=()
while [ $# -gt 0 ]; do
  case "$1" in
    --base) base=${2:?--base needs a commit}; shift 2 ;;
    --rounds) rounds=${2:?--rounds needs a number}; shift 2 ;;
    -j) jobs=${2:?-j needs a number}; shift 2 ;;
    *) passthrough+=("$1"); shift ;;
  esac
done

export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
# No sound card is needed: OpenAL mixes into nothing, in real time.
export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}

./scripts/deps.sh

configure_and_build() {   # source-dir build-dir
  cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGRIMHOLD_TESTS=OFF -DGRIMHOLD_BENCH=ON >/dev/null
  # The machine may be shared: the builds yield to other work; the runs below do not.
  nice cmake --build "$2" -j "$jobs" >/dev/null
}

configure_and_build . build/bench

if [ -z "$base" ]; then
  for b in build/bench/bench/*/bench_*; do
    [ -x "$b" ] || continue
    echo "== $(basename "$b")"
    if [ "$(basename "$b")" = bench_workload ]; then
      "$b"
      "$b" --windowed
    else
      "$b" ${passthrough[@]+"${passthrough[@]}"}
    fi
  done
  exit 0
fi

# The base: that commit's tree, exported (not checked out) into its own folder, with
# this tree's workload bench so both builds run the same benchmark code.
sha=$(git rev-parse --short=12 "$base^{commit}")
basedir=build/base-$sha
if [ ! -f "$basedir/src/CMakeLists.txt" ]; then
  rm -rf "$basedir/src"
  mkdir -p "$basedir/src"
  git archive "$sha" | tar -x -C "$basedir/src"
fi
rm -rf "$basedir/src/bench/workload"
cp -r bench/workload "$basedir/src/bench/workload"
echo "Building the base $sha in $basedir"
configure_and_build "$basedir/src" "$basedir/build"

# Every run's raw lines stay here for a closer look.
results=build/bench-compare
rm -rf "$results"
mkdir -p "$results"

# The game's real house at the default level (bench_render: the bedroom, the corridor and the
# living room, each turning on the spot for 300 frames) on llvmpipe at two rasteriser threads:
# each room's median frame, and their mean as the house's frame, and the process's CPU time a frame.
render_house() {   # build-dir
  LP_NUM_THREADS=2 GRIMHOLD_BENCH_FRAMES=300 "$1/bench/render/bench_render" --benchmark_filter='^BM_GameHouseFrame/[012]/0/' |
    awk '
      $1 ~ /^BM_GameHouseFrame\/[012]\/0\// {
        split($1, part, "/"); room = part[2]
        for (i = 2; i <= NF; i++) {
          if ($i ~ /^median_frame_ms=/) { sub(/^[^=]*=/, "", $i); frame[room] = $i }
          if ($i ~ /^cpu_ms_per_frame=/) { sub(/^[^=]*=/, "", $i); cpu[room] = $i }
        }
      }
      END {
        split("bedroom corridor living_room", names, " ")
        n = 0
        for (r = 0; r < 3; r++) if (r in frame) { printf "figure render_house_%s_frame %.3f ms\n", names[r + 1], frame[r]; f += frame[r]; c += cpu[r]; ++n }
        if (n == 3) { printf "figure render_house_frame %.3f ms\n", f / 3; printf "figure render_house_cpu %.3f ms\n", c / 3 }
        else { print "bench_render ran " n " of the three rooms" > "/dev/stderr"; exit 1 }
      }'
}

# One round of one build: short runs repeated, so a burst of load on the shared machine
# spoils one sample rather than a whole figure; the windowed pass renders 600 frames.
run_side() {   # side build-dir
  local side=$1 dir=$2 w=$2/bench/workload/bench_workload game=$2/app/grimhold
  {
    for i in 1 2 3; do "$w"; done
    "$w" --windowed --frames 600
    render_house "$2"
    for i in 1 2 3; do
      for scene in Menu Game; do
        "$w" --launch "launch_${scene,,}" --first-frame-file "$results/$side-first-frame" \
          "$game" --scene "$scene" --frames 1 --data-dir "$dir/launch-data"
      done
    done
  } >>"$results/$side.txt" 2>>"$results/$side.err" || {
    echo "The $side run failed:" >&2
    cat "$results/$side.err" >&2
    exit 1
  }
}

# Warm both: the navigation cache of each build's data folder, the page cache, the shaders.
for side in new base; do
  dir=build/bench
  [ "$side" = base ] && dir=$basedir/build
  for scene in Menu Game; do "$dir/app/grimhold" --scene "$scene" --frames 1 --data-dir "$dir/launch-data" >/dev/null 2>&1 || true; done
done

for ((r = 1; r <= rounds; r++)); do
  echo "round $r of $rounds"
  if ((r % 2)); then run_side new build/bench; run_side base "$basedir/build"
  else run_side base "$basedir/build"; run_side new build/bench; fi
done

echo
echo "Outcomes (the same world played the same way gives the same lines):"
grep -h '^outcome' "$results/new.txt" | sort | uniq -c | sed 's/^/  new  /'
grep -h '^outcome' "$results/base.txt" | sort | uniq -c | sed 's/^/  base /'
echo
printf '%-34s %12s %12s %8s   (medians over %d rounds; spread min..max)\n' figure base new ratio "$rounds"
awk '
  $1 == "figure" { v[FILENAME == ARGV[1] ? "base" : "new", $2] = v[FILENAME == ARGV[1] ? "base" : "new", $2] " " $3; unit[$2] = $4; order[$2] = ++n }
  function median(s,   a, k, i, j, t) {
    k = split(s, a, " ")
    for (i = 1; i <= k; i++) for (j = i + 1; j <= k; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
    lo = a[1]; hi = a[k]
    return k % 2 ? a[(k + 1) / 2] : (a[k / 2] + a[k / 2 + 1]) / 2
  }
  END {
    for (name in order) names[order[name]] = name
    for (i = 1; i <= n; i++) {
      name = names[i]; if (name == "" || seen[name]++) continue
      b = median(v["base", name]); bl = lo; bh = hi
      m = median(v["new", name]); nl = lo; nh = hi
      printf "%-34s %9.2f %-3s%9.2f %-3s%7.3fx   base %.2f..%.2f, new %.2f..%.2f\n", name, b, unit[name], m, unit[name], (b > 0 ? m / b : 0), bl, bh, nl, nh
    }
  }' "$results/base.txt" "$results/new.txt"
