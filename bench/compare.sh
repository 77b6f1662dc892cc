#!/usr/bin/env bash
# Bench speed of this tree against another revision, in one run.
#
# usage: bench/compare.sh REV [RUNS]   (default 5 runs each)
#
# Builds REV (in a temporary work tree) and this tree, each with its own
# default Release configuration and compiler (what `make run` builds), runs
# the two bench tools alternately RUNS times each, and prints both node
# totals, the median bench time of each and the median of the pairwise time
# ratios, this / REV.
# The times are the bench tool's own (search only, no process start-up).
# CPU=N runs both on processor N only (taskset): on a shared machine the
# pairs then scatter far less. FENS=FILE (one FEN a line) times the two
# engines through UCI on those positions instead, to DEPTH (default 9), in
# one process each (tools/uci-bench.mjs): time to depth on positions of
# real play, e.g. FENS=<(awk 'NR % 5 == 1' tests/data/real_positions.fen | head -54).
set -euo pipefail
cd "$(dirname "$0")/.."
rev="${1:?usage: bench/compare.sh REV [RUNS]}"
runs="${2:-5}"
work="$(mktemp -d)"
trap 'git worktree remove --force "$work/tree" >/dev/null 2>&1 || true; rm -rf "$work"' EXIT

# Each tree with the compiler its own `make run` uses: revisions whose
# Makefile names none (no print-compiler target) get CMake's default.
build() {  # source directory, build directory
  local compiler
  compiler=$(make -s -C "$1" print-compiler 2>/dev/null) || compiler=
  cmake -S "$1" -B "$2" -DCMAKE_BUILD_TYPE=Release -DENGINE_TESTS=OFF \
    ${compiler:+-DCMAKE_CXX_COMPILER="$compiler"} >/dev/null
  cmake --build "$2" -j "${JOBS:-2}" --target bench engine >/dev/null
  echo "${compiler:-the default compiler of CMake}"
}
git worktree add --detach "$work/tree" "$rev" >/dev/null 2>&1
old_compiler=$(build "$work/tree" "$work/old")
new_compiler=$(build . "$work/new")

field() { sed -n "s/^$1 *: //p"; }
run=()
if [[ -n "${CPU:-}" ]]; then run=(taskset -c "$CPU"); fi
timed() {  # build directory: one run's output
  if [[ -n "${FENS:-}" ]]; then
    "${run[@]}" node tools/uci-bench.mjs --fens "$fens" --depth "${DEPTH:-9}" "$1/engine"
  else
    "${run[@]}" "$1/bench"
  fi
}
time_field='Total time (ms)'
if [[ -n "${FENS:-}" ]]; then
  fens="$work/positions.fen"
  cat "$FENS" >"$fens"  # a process substitution can be read once only
  time_field='Search time (ms)'
fi
old_times=() new_times=() ratios=()
for ((i = 0; i < runs; ++i)); do
  old_out=$(timed "$work/old")
  new_out=$(timed "$work/new")
  old_times+=("$(field "$time_field" <<<"$old_out")")
  new_times+=("$(field "$time_field" <<<"$new_out")")
  ratios+=("$(echo "scale=4; ${new_times[-1]} / ${old_times[-1]}" | bc)")
done
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
echo "$rev ($old_compiler) nodes: $(field 'Nodes searched' <<<"$old_out"), median $(median "${old_times[@]}") ms"
echo "this ($new_compiler) nodes: $(field 'Nodes searched' <<<"$new_out"), median $(median "${new_times[@]}") ms"
echo "time ratio this / $rev: median $(median "${ratios[@]}") (pairs: ${ratios[*]})"
