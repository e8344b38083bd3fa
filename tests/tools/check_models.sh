#!/usr/bin/env bash
# The committed models are what the Blender scripts make: rebuilds them into a
# temporary folder and compares the bytes. Skipped (exit 77) where Blender is not installed.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
if ! command -v blender >/dev/null; then
  echo "SKIPPED: Blender is not installed (apt-get install blender python3-numpy), so the models are not rebuilt"
  exit 77
fi
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
if ! MODELS_OUT="$out" timeout 240 "$root/scripts/models.sh" >/dev/null; then
  echo "tools/models did not build the models (see scripts/models.sh)"
  exit 1
fi
status=0
for f in "$root"/assets/models/*.glb; do
  name="$(basename "$f")"
  if ! cmp -s "$f" "$out/$name"; then
    echo "assets/models/$name differs from what tools/models makes: run scripts/models.sh and commit"
    status=1
  fi
done
for f in "$out"/*.glb; do
  [ -e "$root/assets/models/$(basename "$f")" ] || { echo "assets/models/$(basename "$f") is made but not committed"; status=1; }
done
[ "$status" -eq 0 ] && echo "$(ls "$out" | wc -l) models match their scripts"
exit "$status"
