#!/usr/bin/env bash
# Retakes the README's pictures of the battle, docs/battle-WxH.png, at the shapes players bring:
# from the splash (so the menu's banner is up, as in a player's run) into the first level's
# battle, with a few units of both sides on the field. Needs a display or xvfb-run.
#   bash scripts/docs-screenshots.sh [path of the game program]   (default: the release build)
set -euo pipefail
cd "$(dirname "$0")/.."
game="${1:-}"
if [ -z "$game" ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release --target castle-siege -j 6
  game=./build/release/castle-siege
fi
prefix=()
if [ -z "${DISPLAY:-}" ]; then prefix=(xvfb-run -a -s "-screen 0 2600x2600x24"); fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for shape in 1280x720 1024x768 720x1280 2560x1080 640x360; do
  w="${shape%x*}" h="${shape#*x}"
  # The splash loads the main menu at 8 s with the banner up; the battle starts at 9 s.
  cat > "$work/$shape.json" <<JSON
{"scene": "Splash", "seed": 1, "frame_time": 0.0166667, "screen": [$w, $h], "steps": [
  {"at": 0, "set": {"static": "Preferences.Tutorial", "value": 1}},
  {"at": 9, "load_scene": "GamePlay"},
  {"at": 10, "spawn": {"template": "Knight", "name": "Knight", "position": [-9, 0, -20]}},
  {"at": 10, "spawn": {"template": "Knight", "name": "Knight", "position": [-4, 0, -22]}},
  {"at": 10, "spawn": {"template": "Archer", "name": "Archer", "position": [6, 0, -26]}},
  {"at": 10, "spawn": {"template": "Orc", "name": "Orc", "position": [4, 0, 20]}},
  {"at": 10, "spawn": {"template": "Orc", "name": "Orc", "position": [-6, 0, 24]}},
  {"at": 14, "quit": true}]}
JSON
  mkdir -p "$work/data-$shape"
  "${prefix[@]}" "$game" --script "$work/$shape.json" --data-dir "$work/data-$shape" --screenshot "docs/battle-$shape.png"
  echo "docs/battle-$shape.png"
done
