#!/usr/bin/env bash
# Writes a data directory whose stored settings hold a difficulty level, for scripted runs.
# Usage: prefs.sh DIR LEVEL   (LEVEL 0 to 4)
set -euo pipefail
dir=$1
level=$2
rows=("false false true 1 13 true" "false false true 0.5 13 false" "false true true 0.7 11 false"
      "true true true 1.1 9 false" "true true false 1.5 7 false")
read -r cam hear walk speed dark off <<< "${rows[$level]}"
mkdir -p "$dir"
xml="<?xml version=\\\"1.0\\\" encoding=\\\"utf-16\\\"?>\\n<PlayerData xmlns:xsi=\\\"http://www.w3.org/2001/XMLSchema-instance\\\" xmlns:xsd=\\\"http://www.w3.org/2001/XMLSchema\\\">\\n  <qualityIndex>2</qualityIndex>\\n  <difficultyIndex>$level</difficultyIndex>\\n  <disableEnemy>$off</disableEnemy>\\n  <cameraWillWork>$cam</cameraWillWork>\\n  <enemyCanHear>$hear</enemyCanHear>\\n  <enemyWalkSound>$walk</enemyWalkSound>\\n  <enemySpeedModifier>$speed</enemySpeedModifier>\\n  <sceneDarkness>$dark</sceneDarkness>\\n</PlayerData>"
printf '{\n  "NewDataKey": "%s"\n}\n' "$xml" > "$dir/preferences.json"
