#!/usr/bin/env bash
# Takes the model screenshots of docs/screenshots/ at the default quality level, in a window
# of the SDL offscreen driver: the enemy up close (idle, at the blow of his attack), walking
# the corridor, each room, and a held key. Needs the optimised build (scripts/play.sh makes it).
set -euo pipefail
cd "$(dirname "$0")/../.."
game=build/release/app/grimhold
out=docs/screenshots
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
run() { "$game" --data-dir "$tmp/data" --log "$tmp/log" "$@" >/dev/null 2>&1; }

showcase() { # state view frames file
  python3 tools/models/showcase.py "$1" "$2"
  run --scene assets/scenes/tests/ModelShowcase.json --frames "$3" --screenshot "$out/$4"
}
showcase Idle face 90 enemy-idle.png
showcase Attack body 85 enemy-attack.png    # the blow comes at 1.4 s
python3 tools/models/showcase.py Idle face  # the committed scene: the idle close-up

for room in bedroom kitchen corridor living storage attic; do
  python3 tools/models/roomshots.py "$room" "$tmp/$room.json"
  run --scene "$tmp/$room.json" --seed 1 --frames 30 --screenshot "$out/room-$room.png"
done
# The enemy walks south down the corridor from the kitchen about 36 s into the game.
python3 tools/models/roomshots.py corridor "$tmp/corridor.json"
run --scene "$tmp/corridor.json" --seed 1 --frames 2330 --screenshot "$out/enemy-corridor.png"
# The chain run holds the hall key a moment after taking it off the stopped fan.
./docs/runs/prefs.sh "$tmp/data" 0 >/dev/null
run --scene Game --seed 7 --frames 3900 --input docs/runs/chain.input --screenshot "$out/held-key.png"
ls "$out"
