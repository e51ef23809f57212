#!/usr/bin/env bash
# Longer fuzzing runs: builds the fuzz targets ("fuzz" preset) and runs each for SECONDS (default
# 3600), at most four at a time, each on its own corpus (build/fuzz/corpus/TARGET, started from
# fuzz/seeds/). A run that fails keeps its input in build/fuzz/artifacts/TARGET/ and its whole log
# (the report with its stack) in build/fuzz/logs/TARGET/run-N.log; the target then starts again
# on the same corpus until its time is up. build/fuzz/TARGET.log lists the runs.
#
#   scripts/fuzz.sh [SECONDS] [TARGET ...]     (default: every target)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-3600}
shift || true
# target:seed folder:dictionary
all="content_loader_fuzz:content:json.dict snapshot_writer_fuzz:content:json.dict
scenario_reader_fuzz:scenario:json.dict progress_store_fuzz:store:
promo_list_fuzz:promo_list: picture_decoder_fuzz:picture: versus_messages_fuzz:versus_messages:
text_layout_fuzz:text_layout: net_address_fuzz:net_address:"
wanted=("$@")

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j 5

# Runs one target until `seconds` have passed, one fuzzer run after another: each ends at the
# first failing input, whose log is kept beside the others.
fuzz_target() {
  local target=$1 seeds=$2 dict=$3
  local corpus=build/fuzz/corpus/$target artifacts=build/fuzz/artifacts/$target logs=build/fuzz/logs/$target
  mkdir -p "$corpus" "$artifacts" "$logs"
  local end=$((SECONDS + seconds)) n=0
  : > "build/fuzz/$target.log"
  while ((SECONDS < end)); do
    n=$((n + 1))
    local args=(-max_total_time=$((end - SECONDS)) -rss_limit_mb=2048 -timeout=30 -print_final_stats=1
                -artifact_prefix="$artifacts/")
    [[ -n $dict ]] && args+=(-dict="fuzz/$dict")
    local status=0
    "build/fuzz/fuzz/$target" "${args[@]}" "$corpus" "fuzz/seeds/$seeds" > "$logs/run-$n.log" 2>&1 || status=$?
    echo "run $n: exit $status, log $logs/run-$n.log" >> "build/fuzz/$target.log"
    # A run that ends at once on its own (not on an input) would only repeat: stop.
    if ((status != 0)) && ! grep -q 'Test unit written to' "$logs/run-$n.log"; then break; fi
    ((status == 0)) && break
  done
}

running=0
for entry in $all; do
  IFS=: read -r target seeds dict <<<"$entry"
  if ((${#wanted[@]})) && [[ ! " ${wanted[*]} " == *" $target "* ]]; then continue; fi
  echo "fuzz: $target for $seconds s (runs listed in build/fuzz/$target.log)"
  fuzz_target "$target" "$seeds" "$dict" &
  running=$((running + 1))
  if ((running >= 4)); then wait -n || true; running=$((running - 1)); fi
done
wait || true
for entry in $all; do
  target=${entry%%:*}
  [[ -f build/fuzz/$target.log ]] || continue
  found=$(find "build/fuzz/artifacts/$target" -type f 2>/dev/null | wc -l)
  last=$(ls -v "build/fuzz/logs/$target"/run-*.log 2>/dev/null | tail -n 1)
  cov=$([[ -n $last ]] && grep -Eo 'cov: [0-9]+ ft: [0-9]+' "$last" | tail -n 1 || true)
  echo "fuzz: $target: $cov, $found failing input(s), $(wc -l < "build/fuzz/$target.log") run(s)"
done
