#!/usr/bin/env bash
# Compares our perft divide with stockfish's "go perft" divide on positions
# from real games (tests/data/real_positions.fen). Opt-in; not part of the
# default test run.
#
# usage: tools/perft-vs-stockfish.sh [DEPTH] [STEP]
#   DEPTH  perft depth (default 4)
#   STEP   take every STEP-th line of the position file (default 10)
# Environment: BUILD (build directory, default build), STOCKFISH (binary),
#              POSITIONS (FEN file).
set -uo pipefail
cd "$(dirname "$0")/.."
DEPTH=${1:-4}
STEP=${2:-10}
BUILD=${BUILD:-build}
POSITIONS=${POSITIONS:-tests/data/real_positions.fen}
SF=${STOCKFISH:-/usr/games/stockfish}

if [ ! -x "$SF" ] && ! command -v "$SF" >/dev/null 2>&1; then
  echo "stockfish missing; installing Debian's package" >&2
  if [ "$(id -u)" -eq 0 ]; then apt-get install -y stockfish >&2; else sudo apt-get install -y stockfish >&2; fi || {
    echo "could not install stockfish" >&2; exit 2; }
  SF=/usr/games/stockfish
fi
if [ ! -x "$BUILD/perft" ]; then
  [ -d "$BUILD" ] || cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$BUILD" --target perft -j2 >&2 || { echo "could not build perft" >&2; exit 2; }
fi
PERFT="$BUILD/perft"

# "move: count" lines only, sorted, so the two divides can be diffed.
divide_lines() { grep -E '^[a-h][1-8][a-h][1-8][nbrq]?: [0-9]+$' | sort; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
checked=0 mismatched=0 line_no=0
while IFS= read -r fen; do
  line_no=$((line_no + 1))
  [ -z "$fen" ] && continue
  [ $(((line_no - 1) % STEP)) -eq 0 ] || continue
  "$PERFT" "$DEPTH" "$fen" | divide_lines >"$tmp/ours"
  printf 'uci\nsetoption name Threads value 1\nposition fen %s\ngo perft %s\nisready\nquit\n' "$fen" "$DEPTH" |
    "$SF" | divide_lines >"$tmp/theirs"
  checked=$((checked + 1))
  if ! diff -q "$tmp/ours" "$tmp/theirs" >/dev/null; then
    mismatched=$((mismatched + 1))
    echo "MISMATCH line $line_no: $fen (depth $DEPTH)"
    diff "$tmp/ours" "$tmp/theirs" | sed -e 's/^</  ours:     /' -e 's/^>/  stockfish:/' | grep -v '^---$' | grep -v '^[0-9]'
  fi
done <"$POSITIONS"

echo "perft depth $DEPTH vs stockfish: $checked positions checked, $mismatched mismatched"
[ "$checked" -gt 0 ] && [ "$mismatched" -eq 0 ]
