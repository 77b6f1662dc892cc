#!/usr/bin/env bash
# bench/wasm-vs-native.sh [RUNS]
#
# The WebAssembly engine under Node.js against a portable native build
# (-DENGINE_NATIVE=OFF, build-portable/): both searched through UCI on the
# bench positions to the bench depth (tools/uci-bench.mjs), in turn, RUNS
# pairs (default 7). Prints both node totals and the median of the pairwise
# ratios of search time (wasm / native). Needs `make web` first.
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${1:-7}
[ -f build-web/engine/engine-cli.mjs ] || { echo "no build-web/: run make web first" >&2; exit 1; }
cmake -S . -B build-portable -DCMAKE_BUILD_TYPE=Release -DENGINE_NATIVE=OFF -DENGINE_TESTS=OFF >/dev/null
cmake --build build-portable -j 2 --target engine >/dev/null

run() {  # prints "nodes milliseconds"
  node tools/uci-bench.mjs "$1" | awk -F': *' '/^Nodes searched/ {n=$2} /^Search time/ {t=$2} END {print n, t}'
}
ratios=()
for ((i = 1; i <= RUNS; i++)); do
  read -r native_nodes native_ms < <(run build-portable/engine)
  read -r wasm_nodes wasm_ms < <(run build-web/engine/engine-cli.mjs)
  ratio=$(awk -v w="$wasm_ms" -v n="$native_ms" 'BEGIN {printf "%.3f", w / n}')
  echo "pair $i: native $native_ms ms ($native_nodes nodes), wasm $wasm_ms ms ($wasm_nodes nodes), ratio $ratio"
  ratios+=("$ratio")
done
median=$(printf '%s\n' "${ratios[@]}" | sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}')
echo "node totals: native $native_nodes, wasm $wasm_nodes"
echo "median time ratio wasm / native: $median"
