#!/usr/bin/env bash
# Rebuilds every model under assets/models from the Blender scripts in tools/models.
# Needs Blender 3.4 with numpy (apt-get install blender python3-numpy), an authoring
# tool only: the game loads the committed .glb files. Extra arguments pick groups (enemy, props, ...).
set -euo pipefail
cd "$(dirname "$0")/.."
out="${MODELS_OUT:-assets/models}"
if ! command -v blender >/dev/null; then
  echo "Blender is not installed: apt-get install blender python3-numpy" >&2
  exit 1
fi
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
blender -b --factory-startup --python-exit-code 1 -P tools/models/build.py -- "$out" "$@" >"$log" 2>&1 || status=$?
grep -E '^[A-Z][A-Za-z]+: [0-9]+ triangles|Error|Traceback' "$log" || true
if [ "$status" -ne 0 ]; then
  cat "$log" >&2
  exit "$status"
fi
