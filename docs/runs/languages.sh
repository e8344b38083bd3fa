#!/usr/bin/env bash
# Screenshots of the game in other languages: the main menu, the options and the hint a
# picked-up box shows, for each language given (default: ru de pt-BR), windowed with SDL's
# offscreen driver. Usage: languages.sh [GRIMHOLD] [OUT_DIR] [LANG...]
set -euo pipefail
cd "$(dirname "$0")/../.."
game=${1:-build/release/app/grimhold}
out=${2:-docs/screenshots}
shift 2 2>/dev/null || shift $#
langs=("$@")
[ ${#langs[@]} -gt 0 ] || langs=(ru de pt-BR)
for lang in "${langs[@]}"; do
    dir=$(mktemp -d)
    ./docs/runs/prefs.sh "$dir" 2
    # The language in the stored options, and no ads (pausing may show an interstitial over the menu otherwise).
    python3 - "$dir/preferences.json" "$lang" <<'PY'
import json, sys
p, lang = sys.argv[1], sys.argv[2]
j = json.load(open(p))
j["PlayerOptions"] = json.dumps({"language": lang})
j["GameData"] = json.dumps({"RemoveAds": True})
json.dump(j, open(p, "w"))
PY
    run() { SDL_VIDEODRIVER=offscreen "$game" --seed 1 --data-dir "$dir" "$@" >/dev/null; }
    run --scene Menu --frames 150 --screenshot "$out/lang-$lang-menu.png"
    run --scene Game --input docs/runs/options.input --frames 130 --screenshot "$out/lang-$lang-options.png"
    run --scene Game --input docs/runs/pickup-and-throw.input --frames 745 --screenshot "$out/lang-$lang-hint.png"
    rm -rf "$dir"
done
