#!/usr/bin/env bash
# Writes stockfish's perft counts for the positions of real games, so the
# default test run can check our move generator against them without
# stockfish: one "FEN;count" line per position.
#
# usage: tools/gen-perft-counts.sh [DEPTH] [INPUT] [OUTPUT]
set -euo pipefail
cd "$(dirname "$0")/.."
DEPTH=${1:-3}
IN=${2:-tests/data/real_positions.fen}
OUT=${3:-tests/data/real_positions_perft$DEPTH.txt}
SF=${STOCKFISH:-/usr/games/stockfish}
command -v "$SF" >/dev/null || { echo "stockfish not found: $SF" >&2; exit 2; }

tmp=$(mktemp)
trap 'rm -f "$tmp"' EXIT
while IFS= read -r fen; do
  [ -z "$fen" ] && continue
  count=$(printf 'position fen %s\ngo perft %s\nisready\nquit\n' "$fen" "$DEPTH" | "$SF" |
    sed -n 's/^Nodes searched: //p')
  [ -n "$count" ] || { echo "no count for $fen" >&2; exit 1; }
  echo "$fen;$count"
done <"$IN" >"$tmp"
mv "$tmp" "$OUT"
trap - EXIT
echo "wrote $(wc -l <"$OUT") counts at depth $DEPTH to $OUT" >&2
