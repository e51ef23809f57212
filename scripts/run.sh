#!/usr/bin/env bash
# Builds the release game (the game program only, not the tests or benchmarks) and runs it: a
# window where there is a display, otherwise a headless demo battle (the player deploys units,
# drops the bomb) that prints its summary. The headless demo keeps its saved progress in a folder
# of its own, so a player's progress stays untouched. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
cmake --build --preset release --target castle-siege -j "$(nproc)"
args=("$@")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  demo_data="$(mktemp -d)"
  trap 'rm -rf "$demo_data"' EXIT
  args=(--headless --script content/scenarios/battle_demo.json --data-dir "$demo_data" "${args[@]}")
fi
./build/release/castle-siege "${args[@]}"
