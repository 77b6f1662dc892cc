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
# pairs then scatter far less.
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
  cmake --build "$2" -j "${JOBS:-2}" --target bench >/dev/null
  echo "${compiler:-the default compiler of CMake}"
}
git worktree add --detach "$work/tree" "$rev" >/dev/null 2>&1
old_compiler=$(build "$work/tree" "$work/old")
new_compiler=$(build . "$work/new")

field() { sed -n "s/^$1 *: //p"; }
run=()
if [[ -n "${CPU:-}" ]]; then run=(taskset -c "$CPU"); fi
old_times=() new_times=() ratios=()
for ((i = 0; i < runs; ++i)); do
  old_out=$("${run[@]}" "$work/old/bench")
  new_out=$("${run[@]}" "$work/new/bench")
  old_times+=("$(field 'Total time (ms)' <<<"$old_out")")
  new_times+=("$(field 'Total time (ms)' <<<"$new_out")")
  ratios+=("$(echo "scale=4; ${new_times[-1]} / ${old_times[-1]}" | bc)")
done
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
echo "$rev ($old_compiler) nodes: $(field 'Nodes searched' <<<"$old_out"), median $(median "${old_times[@]}") ms"
echo "this ($new_compiler) nodes: $(field 'Nodes searched' <<<"$new_out"), median $(median "${new_times[@]}") ms"
echo "time ratio this / $rev: median $(median "${ratios[@]}") (pairs: ${ratios[*]})"
