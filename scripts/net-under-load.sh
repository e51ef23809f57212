#!/usr/bin/env bash
# Runs network battle tests again and again beside busy work that keeps every core occupied, and
# stops at the first failure: a timing fault shows up here long before it shows up in CI.
#
#   scripts/net-under-load.sh [RUNS] [FILTER]
#
# RUNS (default 50) runs in a row of the tests FILTER selects (default: the two whose timing is
# most delicate), in the debug build that scripts/test.sh builds. The busy work runs at the lowest
# priority, one loop a core (CS_BUSY_LOOPS sets how many: 0 for none, when another instance
# already loads the machine); it ends with the script. Prints "N passed, N failed" at the end.
set -uo pipefail
cd "$(dirname "$0")/.."
runs=${1:-50}
filter=${2:-'NetworkBattle.TheJoiningSideFightsOnTheHostAndBothGamesAgree:NetworkBattle.AJoiningGameKilledMidBattleLeavesTheHostWaitingUntilItRejoins'}
tests=${CS_TEST_PROGRAM:-build/debug/tests/castle_tests}
export CS_GAME_BINARY=${CS_GAME_BINARY:-$PWD/build/debug/castle-siege}
[ -x "$tests" ] && [ -x "$CS_GAME_BINARY" ] || { echo "net-under-load: build the debug configuration first"; exit 2; }

busy=()
for _ in $(seq "${CS_BUSY_LOOPS:-$(nproc)}"); do
  nice -n 19 bash -c 'while :; do :; done' &
  busy+=($!)
done
stop_busy() { for p in "${busy[@]}"; do kill "$p" 2>/dev/null; done; wait 2>/dev/null; }
trap stop_busy EXIT
trap "exit 130" INT TERM

log_dir=$(mktemp -d)
passed=0 failed=0
for i in $(seq "$runs"); do
  start=$(date +%s)
  if "$tests" --gtest_filter="$filter" > "$log_dir/run-$i.log" 2>&1; then
    passed=$((passed + 1))
    echo "run $i: passed ($(( $(date +%s) - start )) s)"
  else
    failed=$((failed + 1))
    echo "run $i: FAILED ($(( $(date +%s) - start )) s); its output: $log_dir/run-$i.log"
    grep -E "Failure|FAILED|Expected|Which is" "$log_dir/run-$i.log" | head -n 20
    break
  fi
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
