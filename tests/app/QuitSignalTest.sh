#!/usr/bin/env bash
# Headless, SIGTERM and SIGINT end the game the way closing its window does: the frame loop
# stops, the quit-time saves run (the monetization record among them), and the exit is clean.
# Usage: QuitSignalTest.sh GAME_BINARY ASSETS_DIR
set -euo pipefail
game=$1
assets=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/grimhold-quit.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

for sig in TERM INT; do
  rm -rf "$work/data" && mkdir -p "$work/data"
  "$game" --headless --scene Game --assets "$assets" --data-dir "$work/data" --seed 1 >"$work/$sig.log" 2>&1 &
  pid=$!
  # Signalled once the game is running its frames, which it would do for ever.
  for _ in $(seq 1 600); do grep -q 'Player wakes up' "$work/$sig.log" && break; sleep 0.1; done
  grep -q 'Player wakes up' "$work/$sig.log" || { kill -KILL "$pid"; cat "$work/$sig.log"; fail "the game did not start"; }
  kill -"$sig" "$pid"
  status=0
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || { cat "$work/$sig.log"; fail "SIG$sig: exit status $status"; }
  grep -q 'Quit signal: the game ends as it does when closed' "$work/$sig.log" || fail "SIG$sig: no quit"
  # The quit-time save comes after the signal.
  awk '/Quit signal/ { q = 1 } q && /GameData Saved To PlayerPrefs/ { s = 1 } END { exit !s }' "$work/$sig.log" ||
    { cat "$work/$sig.log"; fail "SIG$sig: the monetization record was not saved at quit"; }
  grep -q '"GameData"' "$work/data/preferences.json" || fail "SIG$sig: no GameData in the preferences"
done
echo "quit signals: both end the game with its saves"
