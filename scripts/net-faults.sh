#!/usr/bin/env bash
# Plays the whole fault matrix of the two-game battle on loopback: each game frozen for 1, 3, 5
# and 10 s at the start, mid-battle and across the end; the joining game killed and started again
# after 0.5 and 5 s; a stray arrow off the field; 200 ms each way with 10 % loss; noise beside
# the link. Each case is two real games (the computer playing each side) and checks that both end
# within their bounds with one result. Prints the README's table, then "N passed, N failed".
#
#   scripts/net-faults.sh [SHARDS]
#
# SHARDS (default 4) runs of the test program share the cases and run side by side, each case
# on ports of its own. Needs the debug build (scripts/test.sh builds it).
set -uo pipefail
cd "$(dirname "$0")/.."
shards=${1:-4}
tests=${CS_TEST_PROGRAM:-build/debug/tests/castle_tests}
export CS_GAME_BINARY=${CS_GAME_BINARY:-$PWD/build/debug/castle-siege}
[ -x "$tests" ] && [ -x "$CS_GAME_BINARY" ] || { echo "net-faults: build the debug configuration first"; exit 2; }

log_dir=$(mktemp -d)
for i in $(seq 0 $((shards - 1))); do
  GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$i "$tests" --gtest_also_run_disabled_tests \
    --gtest_filter='DISABLED_Matrix/NetworkFaults.*' > "$log_dir/shard-$i.log" 2>&1 &
done
wait

echo "| case | host | joining game | battle decided after | host ended after that | joining game ended after that |"
echo "|---|---|---|---|---|---|"
cat "$log_dir"/shard-*.log | grep -E '^\| [A-Za-z]' | sort
passed=$(cat "$log_dir"/shard-*.log | grep -c '^\[       OK \]')
failed=$(cat "$log_dir"/shard-*.log | grep -cE '^\[  FAILED  \] .*\([0-9]+ ms\)$')
if [ "$failed" -gt 0 ]; then
  echo
  grep -hE '^\[  FAILED  \] .*\([0-9]+ ms\)$' "$log_dir"/shard-*.log
  echo "(the shards' output: $log_dir)"
fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
