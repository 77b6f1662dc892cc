#!/usr/bin/env bash
# Times our perft against stockfish's "go perft" on the same positions in the
# same run, and prints per position and overall the median of the pairwise
# time ratios ours / stockfish (below 1 means we are faster). The runs
# alternate, ours then stockfish's, PAIRS times per position.
#
# Our time is the whole process, start-up included. Stockfish prints no time
# for perft, so its time runs from its "readyok" (start-up and network load
# done) to its "Nodes searched" line.
#
# usage: bench/perft-speed.sh   (env: BUILD, STOCKFISH, PAIRS (default 7),
#                                CPU=N to run both on processor N only)
set -euo pipefail
cd "$(dirname "$0")/.."
export LC_ALL=C  # a decimal point in EPOCHREALTIME
BUILD=${BUILD:-build}
SF=${STOCKFISH:-/usr/games/stockfish}
PAIRS=${PAIRS:-7}
PERFT="$BUILD/perft"
[ -x "$PERFT" ] || cmake --build "$BUILD" --target perft -j2 >&2
command -v "$SF" >/dev/null || { echo "stockfish not found: $SF" >&2; exit 2; }
run=()
if [[ -n "${CPU:-}" ]]; then run=(taskset -c "$CPU"); fi

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

ours_run() {  # DEPTH FEN-or-startpos; prints "nodes seconds"
  local depth=$1 fen=$2 t0 out
  local args=("$depth")
  [ "$fen" = startpos ] || args+=("$fen")
  t0=$EPOCHREALTIME
  out=$("${run[@]}" "$PERFT" "${args[@]}" | sed -n 's/^Nodes searched: //p')
  echo "$out $(echo "$EPOCHREALTIME - $t0" | bc -l)"
}

sf_run() {  # DEPTH FEN-or-startpos; prints "nodes seconds"
  local depth=$1 pos=$2 line t0= t1= nodes=
  [ "$pos" = startpos ] || pos="fen $pos"
  while IFS= read -r line; do
    case $line in
      readyok) [ -n "$t0" ] || t0=$EPOCHREALTIME ;;
      "Nodes searched: "*) t1=$EPOCHREALTIME nodes=${line#Nodes searched: } ;;
    esac
  done < <(printf 'uci\nsetoption name Threads value 1\nisready\nposition %s\ngo perft %s\nisready\nquit\n' \
    "$pos" "$depth" | "${run[@]}" "$SF")
  echo "$nodes $(echo "$t1 - $t0" | bc -l)"
}

all_ratios=()
run_case() {  # NAME DEPTH FEN-or-startpos
  local name=$1 depth=$2 fen=$3 ours theirs ours_nodes sf_nodes i
  local ratios=() ours_times=() sf_times=()
  for ((i = 0; i < PAIRS; ++i)); do
    read -r ours_nodes ours <<<"$(ours_run "$depth" "$fen")"
    read -r sf_nodes theirs <<<"$(sf_run "$depth" "$fen")"
    [ "$ours_nodes" = "$sf_nodes" ] || { echo "$name: node counts differ: ours $ours_nodes, stockfish $sf_nodes" >&2; exit 1; }
    ours_times+=("$ours") sf_times+=("$theirs") ratios+=("$(echo "$ours / $theirs" | bc -l)")
  done
  all_ratios+=("${ratios[@]}")
  ours=$(printf '%s\n' "${ours_times[@]}" | median)
  theirs=$(printf '%s\n' "${sf_times[@]}" | median)
  printf '%-10s depth %d  nodes %s  ours %.3f s (%.1f Mnps)  stockfish %.3f s  median ratio ours/stockfish %.3f\n' \
    "$name" "$depth" "$ours_nodes" "$ours" "$(echo "$ours_nodes / $ours / 1000000" | bc -l)" "$theirs" \
    "$(printf '%s\n' "${ratios[@]}" | median)"
}

run_case start 6 startpos
run_case kiwipete 5 "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"
run_case endgame 7 "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"
run_case promotion 5 "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8"
printf 'overall    median ratio ours/stockfish %.3f over %d pairs\n' \
  "$(printf '%s\n' "${all_ratios[@]}" | median)" "${#all_ratios[@]}"
