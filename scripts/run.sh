#!/usr/bin/env bash
# Builds the release game (the game program only, not the tests or benchmarks) and runs it: a window where there is a display, otherwise a headless
# demo battle (the player deploys units, drops the bomb) that prints its summary. Extra
# arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
cmake --build --preset release --target castle-siege -j "$(nproc)"
args=("$@")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  args=(--headless --script content/scenarios/battle_demo.json "${args[@]}")
fi
exec ./build/release/castle-siege "${args[@]}"
