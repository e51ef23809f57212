#!/usr/bin/env bash
# Longer fuzzing runs: builds the fuzz targets ("fuzz" preset) and runs each for SECONDS (default
# 3600), at most four at a time, each on its own corpus (build/fuzz/corpus/TARGET, started from
# fuzz/seeds/) and in fork mode, so that a failing input is kept and the run goes on. Failing
# inputs land in build/fuzz/artifacts/TARGET/; each target's log is build/fuzz/TARGET.log.
#
#   scripts/fuzz.sh [SECONDS] [TARGET ...]     (default: every target)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-3600}
shift || true
# target:seed folder:dictionary
all="content_loader_fuzz:content:json.dict snapshot_writer_fuzz:content:json.dict
scenario_reader_fuzz:scenario:json.dict progress_store_fuzz:store:
promo_list_fuzz:promo_list: picture_decoder_fuzz:picture: versus_messages_fuzz:versus_messages:"
wanted=("$@")

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j 5

running=0
for entry in $all; do
  IFS=: read -r target seeds dict <<<"$entry"
  if ((${#wanted[@]})) && [[ ! " ${wanted[*]} " == *" $target "* ]]; then continue; fi
  corpus=build/fuzz/corpus/$target
  artifacts=build/fuzz/artifacts/$target
  mkdir -p "$corpus" "$artifacts"
  args=(-max_total_time="$seconds" -rss_limit_mb=2048 -timeout=30 -fork=1 -ignore_crashes=1 -ignore_timeouts=1
        -ignore_ooms=1 -print_final_stats=1 -artifact_prefix="$artifacts/")
  [[ -n $dict ]] && args+=(-dict="fuzz/$dict")
  echo "fuzz: $target for $seconds s (log build/fuzz/$target.log)"
  "build/fuzz/fuzz/$target" "${args[@]}" "$corpus" "fuzz/seeds/$seeds" > "build/fuzz/$target.log" 2>&1 &
  running=$((running + 1))
  if ((running >= 4)); then wait -n || true; running=$((running - 1)); fi
done
wait || true
for entry in $all; do
  target=${entry%%:*}
  [[ -f build/fuzz/$target.log ]] || continue
  found=$(find "build/fuzz/artifacts/$target" -type f 2>/dev/null | wc -l)
  echo "fuzz: $target: $(grep -Eo '#[0-9]+: cov: [0-9]+ ft: [0-9]+' "build/fuzz/$target.log" | tail -n 1), $found failing input(s)"
done
