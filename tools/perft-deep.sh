#!/usr/bin/env bash
# Deep perft of the published positions (minutes; not part of the default
# test run), then the checked perft (keys, material, unmake at every node) at
# depth 4 on each. Exits non-zero on any mismatch or failed check.
#
# usage: tools/perft-deep.sh PERFT_BINARY
set -uo pipefail
PERFT=${1:?usage: tools/perft-deep.sh PERFT_BINARY}
[ -x "$PERFT" ] || { echo "not executable: $PERFT" >&2; exit 2; }

# FEN|depth|published count|published count at depth 4
CASES=(
  "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1|6|119060324|197281"
  "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1|5|193690690|4085603"
  "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1|6|11030083|43238"
  "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1|5|15833292|422333"
  "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8|5|89941194|2103487"
  "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10|4|3894594|3894594"
)

failures=0
for entry in "${CASES[@]}"; do
  IFS='|' read -r fen depth expected _ <<<"$entry"
  start=$(date +%s.%N)
  got=$("$PERFT" "$depth" "$fen" | sed -n 's/^Nodes searched: //p')
  seconds=$(echo "$(date +%s.%N) - $start" | bc -l)
  if [ "$got" = "$expected" ]; then
    printf 'ok       depth %d %10s nodes %6.2f s  %s\n' "$depth" "$got" "$seconds" "$fen"
  else
    printf 'MISMATCH depth %d got %s expected %s  %s\n' "$depth" "${got:-nothing}" "$expected" "$fen"
    failures=$((failures + 1))
  fi
done

for entry in "${CASES[@]}"; do
  IFS='|' read -r fen _ _ expected <<<"$entry"
  out=$("$PERFT" --check 4 "$fen")
  got=$(sed -n 's/^Nodes searched: //p' <<<"$out")
  if [ "$got" = "$expected" ]; then
    printf 'checked  depth 4 %10s nodes  %s\n' "$got" "$fen"
  else
    printf "CHECK FAILED depth 4 (expected %s nodes)  %s\n  %s\n" "$expected" "$fen" "$out"
    failures=$((failures + 1))
  fi
done

if [ "$failures" -ne 0 ]; then
  echo "perft-deep: $failures failure(s)"
  exit 1
fi
echo "perft-deep: all counts match"
