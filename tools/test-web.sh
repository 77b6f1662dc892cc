#!/usr/bin/env bash
# The browser build's tests (make test-web), after `make build web`:
#  1. the process-level tests of the native suite, run against the
#     WebAssembly engine through build-web/engine-cli.mjs;
#  2. its bench node total through UCI and from "engine-cli.mjs bench";
#  3. its lines at fixed depth on positions of real play, the same as the
#     native engine's (nps and time masked);
#  4. the static server and the page in headless Chromium (tests/web).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
CLI=$PWD/build-web/engine-cli.mjs
signature=$(sed -n 's/.*BENCH_SIGNATURE = \([0-9]*\);.*/\1/p' tests/bench_signature_test.cpp)

echo "== process-level tests against $CLI"
ENGINE_UNDER_TEST=$CLI "$BUILD/tests/unit_tests" \
  --gtest_filter='Uci.*:Protocol.*:Hostile.*:Line_Input.*:HashFatal.*:GoRequests.*:Options.*:MultiPv.*:Strength.*:Ponder.*' --gtest_brief=1

echo "== bench through UCI, and as engine-cli.mjs bench"
total=$(node tools/uci-bench.mjs "$CLI" | sed -n 's/^Nodes searched *: //p')
echo "wasm bench total $total, signature $signature"
[ "$total" = "$signature" ]
last=$("$CLI" bench | tail -n 1)
echo "engine-cli.mjs bench: $last"
[ "${last%% *}" = "$signature" ]

echo "== the same lines as the native engine on positions of real play"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
node tools/uci-bench.mjs --transcript --fens tests/data/real_positions.fen --depth 6 "$BUILD/engine" >"$work/native.txt"
node tools/uci-bench.mjs --transcript --fens tests/data/real_positions.fen --depth 6 "$CLI" >"$work/wasm.txt"
diff -q "$work/native.txt" "$work/wasm.txt"
echo "$(grep -c '^info  nps' "$work/wasm.txt") info lines identical"

echo "== server and page"
bash tests/web/run.sh
