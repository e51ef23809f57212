#!/usr/bin/env bash
# Builds the debug configuration (AddressSanitizer and UndefinedBehaviorSanitizer), runs the
# fuzz targets briefly, runs every test, then builds the browser version and plays it in headless
# chromium.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset debug >/dev/null
cmake --build --preset debug -j "$(nproc)"

# Fuzz targets: built apart with clang and libFuzzer, each run for a few seconds from a fixed
# seed and its seed inputs in fuzz/seeds/ (scripts/fuzz.sh runs them for longer).
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"
# The picture decoder is compiled into its target with the fuzzer's flags: taken from the
# system's library instead, it would run uninstrumented and the fuzzer blind inside it.
if ldd build/fuzz/fuzz/picture_decoder_fuzz | grep -q 'libstb'; then
  echo "fuzz: picture_decoder_fuzz uses the system's picture decoder, which the fuzzer cannot see into"
  exit 1
fi
for pair in promo_list_fuzz:promo_list picture_decoder_fuzz:picture versus_messages_fuzz:versus_messages \
            text_layout_fuzz:text_layout net_address_fuzz:net_address \
            content_loader_fuzz:content snapshot_writer_fuzz:content scenario_reader_fuzz:scenario \
            progress_store_fuzz:store; do
  target=${pair%%:*}
  seeds=fuzz/seeds/${pair##*:}
  work=build/fuzz/work/$target
  rm -rf "$work" && mkdir -p "$work"
  if ! "build/fuzz/fuzz/$target" -seed=1 -max_total_time=3 -rss_limit_mb=2048 -artifact_prefix="$work/" \
       "$work" "$seeds" > "$work.log" 2>&1; then
    tail -n 40 "$work.log"
    echo "fuzz: $target found a failing input (kept in $work/)"
    exit 1
  fi
  echo "fuzz: $target $(grep -o 'Done [0-9]* runs' "$work.log" | tail -n 1), no failure"
done

ctest --preset debug

# The browser version: the site built (its libraries once, kept in build/web/deps), then played
# in headless chromium through the DevTools protocol client, installed here from npm at the
# version tests/web/package-lock.json names.
bash scripts/web.sh
bash scripts/web_tools.sh
node tests/web/browser_test.mjs build/web/site
