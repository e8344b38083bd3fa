#!/usr/bin/env bash
# Bakes the house's static light into assets/lightmaps/ with Blender's Cycles on the CPU:
# writes the scenes first (each static renderer's place in the lightmap), then bakes the
# game scene. Needs Blender 3.4 with numpy (apt-get install blender python3-numpy), an
# authoring tool only: the game reads the committed lightmaps and never bakes.
# Extra arguments go to the bake (--samples N, --threads N).
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v blender >/dev/null; then
  echo "Blender is not installed: apt-get install blender python3-numpy" >&2
  exit 1
fi
python3 tools/housegen/housegen.py >/dev/null
log=$(mktemp)
trap 'rm -f "$log"' EXIT
start=$(date +%s)
status=0
nice blender -b --factory-startup --python-exit-code 1 -P tools/lightbake/bake.py -- "$@" >"$log" 2>&1 || status=$?
grep -E '^lightbake:|^warning|Error|Traceback' "$log" || true
if [ "$status" -ne 0 ]; then
  cat "$log" >&2
  exit "$status"
fi
echo "lightbake: $(( $(date +%s) - start )) s in all"
