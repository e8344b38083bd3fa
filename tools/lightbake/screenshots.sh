#!/usr/bin/env bash
# The lighting screenshots of docs/screenshots/ at the default quality level: the bedroom,
# the kitchen and the storage (the enemy close, the torch's shadow of him on the wall), as
# light-<room>.png. With a second build and its checkout (BEFORE_GAME, BEFORE_ROOT), the same
# views from that build too, as light-<room>-before.png: how the house looked before the bake.
#   tools/lightbake/screenshots.sh [GAME]          (default build/release/app/grimhold)
set -euo pipefail
cd "$(dirname "$0")/../.."
game="${1:-build/release/app/grimhold}"
out=docs/screenshots
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
for room in bedroom kitchen storage; do
  python3 tools/lightbake/shots.py "$room" "$tmp/$room.json"
  "$game" --data-dir "$tmp/data" --log "$tmp/log" --scene "$tmp/$room.json" --seed 1 --frames 6 \
    --screenshot "$out/light-$room.png" >/dev/null 2>&1
  if [ -n "${BEFORE_GAME:-}" ]; then
    python3 tools/lightbake/shots.py "$room" "$tmp/$room-before.json" --plain-torch --scene "$BEFORE_ROOT/assets/scenes/Game.json"
    "$BEFORE_GAME" --assets "$BEFORE_ROOT/assets" --data-dir "$tmp/data-before" --log "$tmp/log-before" \
      --scene "$tmp/$room-before.json" --seed 1 --frames 6 --screenshot "$out/light-$room-before.png" >/dev/null 2>&1
  fi
done
ls "$out"/light-*
