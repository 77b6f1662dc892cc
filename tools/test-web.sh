#!/usr/bin/env bash
# The browser build's tests (make test-web), after `make build web`:
#  1. the process-level tests of the native suite, run against the
#     WebAssembly engine through build-web/engine/engine-cli.mjs (TEST_SLOW_FACTOR
#     4 unless set: wasm under Node.js runs several times slower), every
#     suite named in the filter present and each of its tests passed;
#  2. its bench node total through UCI and from "engine-cli.mjs bench";
#  3. its lines at fixed depth on positions of real play, the same as the
#     native engine's (nps and time masked);
#  4. the static server and the page in headless Chromium (tests/web).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
CLI=$PWD/build-web/engine/engine-cli.mjs
signature=$(cat tests/data/bench_signature.txt)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== process-level tests against $CLI"
# HashFatal's other tests run the table code in a child of the test program,
# not in an engine process: only this one speaks to the engine under test.
filter='Uci.*:Protocol.*:Hostile.*:Line_Input.*:HashFatal.EngineSetoptionBeforeUci:GoRequests.*:Options.*:MultiPv.*:Strength.*:Ponder.*'
filter+=':ClockManager.EveryClockGetsALegalMove:ClockManager.MoreTimeSearchesDeeper:ClockManager.OffIsTheEngineRuleByteForByte'
# GoogleTest passes a filter that matches nothing: each of its patterns must
# match a test, and the run must pass every test the filter lists.
"$BUILD/tests/unit_tests" --gtest_list_tests --gtest_filter="$filter" |
  awk '/^[^ ]/ { suite = $1; next } { print suite $1 }' >"$work/listed.txt"
IFS=: read -ra patterns <<<"$filter"
for pattern in "${patterns[@]}"; do
  regex=$(printf '%s' "$pattern" | sed 's/\./\\./g; s/\*/.*/g; s/?/./g')
  if ! grep -qx -- "$regex" "$work/listed.txt"; then
    echo "no test matches $pattern: the wasm engine would lose its coverage" >&2
    exit 1
  fi
done
listed=$(wc -l <"$work/listed.txt")
TEST_SLOW_FACTOR=${TEST_SLOW_FACTOR:-4} ENGINE_UNDER_TEST=$CLI "$BUILD/tests/unit_tests" \
  --gtest_filter="$filter" --gtest_brief=1 | tee "$work/unit.txt"
passed=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?\.$/\1/p' "$work/unit.txt")
if [ "${passed:-0}" != "$listed" ]; then
  echo "$listed tests listed, ${passed:-0} passed" >&2
  exit 1
fi

echo "== bench through UCI, and as engine-cli.mjs bench"
total=$(node tools/uci-bench.mjs "$CLI" | sed -n 's/^Nodes searched *: //p')
echo "wasm bench total $total, signature $signature"
[ "$total" = "$signature" ]
last=$("$CLI" bench | tail -n 1)
echo "engine-cli.mjs bench: $last"
[ "${last%% *}" = "$signature" ]

echo "== the same lines as the native engine on positions of real play"
node tools/uci-bench.mjs --transcript --fens tests/data/real_positions.fen --depth 6 "$BUILD/engine" >"$work/native.txt"
node tools/uci-bench.mjs --transcript --fens tests/data/real_positions.fen --depth 6 "$CLI" >"$work/wasm.txt"
diff -q "$work/native.txt" "$work/wasm.txt"
echo "$(grep -c '^info  nps' "$work/wasm.txt") info lines identical"

echo "== server and page"
bash tests/web/run.sh
