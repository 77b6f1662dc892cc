#!/usr/bin/env bash
# Times our perft against stockfish's "go perft" on the same positions in the
# same run, and prints the ratio ours / stockfish (below 1 means we are
# faster). Wall-clock times; stockfish's time includes its start-up, which is
# measured separately and subtracted.
#
# usage: bench/perft-speed.sh   (env: BUILD, STOCKFISH)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build}
SF=${STOCKFISH:-/usr/games/stockfish}
PERFT="$BUILD/perft"
[ -x "$PERFT" ] || cmake --build "$BUILD" --target perft -j2 >&2
command -v "$SF" >/dev/null || { echo "stockfish not found: $SF" >&2; exit 2; }

now() { date +%s.%N; }

sf_run() {  # FEN ("startpos" or a FEN) DEPTH
  local pos=$1 depth=$2
  if [ "$pos" = startpos ]; then pos="startpos"; else pos="fen $pos"; fi
  printf 'uci\nsetoption name Threads value 1\nisready\nposition %s\ngo perft %s\nisready\nquit\n' "$pos" "$depth" | "$SF"
}

# Stockfish start-up and shutdown alone (NNUE load etc.), best of three.
startup=999
for _ in 1 2 3; do
  t0=$(now); printf 'uci\nsetoption name Threads value 1\nisready\nquit\n' | "$SF" >/dev/null; t1=$(now)
  startup=$(echo "if ($t1 - $t0 < $startup) $t1 - $t0 else $startup" | bc -l)
done
printf 'stockfish start-up: %.3f s (subtracted)\n' "$startup"

run_case() {  # NAME DEPTH FEN-or-startpos
  local name=$1 depth=$2 fen=$3 t0 t1 ours theirs ours_nodes sf_nodes
  t0=$(now)
  if [ "$fen" = startpos ]; then ours_nodes=$("$PERFT" "$depth" | sed -n 's/^Nodes searched: //p')
  else ours_nodes=$("$PERFT" "$depth" "$fen" | sed -n 's/^Nodes searched: //p'); fi
  t1=$(now)
  ours=$(echo "$t1 - $t0" | bc -l)
  t0=$(now)
  sf_nodes=$(sf_run "$fen" "$depth" | sed -n 's/^Nodes searched: //p')
  t1=$(now)
  theirs=$(echo "$t1 - $t0 - $startup" | bc -l)
  printf '%-10s depth %d  nodes %s/%s  ours %.3f s (%.1f Mnps)  stockfish %.3f s  ratio ours/stockfish %.2f\n' \
    "$name" "$depth" "$ours_nodes" "$sf_nodes" "$ours" "$(echo "$ours_nodes / $ours / 1000000" | bc -l)" \
    "$theirs" "$(echo "$ours / $theirs" | bc -l)"
  [ "$ours_nodes" = "$sf_nodes" ] || echo "  node counts differ!"
}

run_case start 6 startpos
run_case kiwipete 5 "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"
