#!/usr/bin/env bash
# Builds Grimhold (optimised) and starts the game. Extra arguments go to the game (see --help).
# Installs the missing Debian packages first. Incremental: a second run rebuilds only what changed.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DGRIMHOLD_TESTS=OFF -DGRIMHOLD_BENCH=OFF >/dev/null
cmake --build build/release -j "$(nproc)"
exec ./build/release/app/grimhold "$@"
