#!/usr/bin/env bash
# Match of the engine against Debian's UCI engines under tests/e2e/match.mjs:
# a fast and a very fast time control, every move and pv checked, clocks on
# the wall. Installs the opponents and the client's packages when missing,
# builds the engine, then plays CONCURRENCY games at a time (default 1).
# Opt-in: takes about an hour with the default game counts, one at a time.
#
# usage: tools/match.sh [FAST_GAMES=100] [VERY_FAST_GAMES=50] [LOG_DIR=/tmp]
#   game counts are per opponent; the logs are LOG_DIR/match-BASE+INC.jsonl
# Opponents, both single-threaded with a 16 MB table and no opening book:
#   stockfish held back by its own strength limit (UCI_Elo, default 1800),
#   toga2 held back by its own depth limit (Search Depth, default 4).
# STOCKFISH_ELO and TOGA_DEPTH override those. CONCURRENCY=2 plays two games
# at once (one per core on a two-core machine).
set -euo pipefail
fast_games="${1:-100}"
very_fast_games="${2:-50}"
log_dir="${3:-/tmp}"
root="$(cd "$(dirname "$0")/.." && pwd)"

need=()
for pkg in stockfish toga2; do
  dpkg -s "$pkg" >/dev/null 2>&1 || need+=("$pkg")
done
if [ "${#need[@]}" -gt 0 ]; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}"
fi
binary_of() { dpkg -L "$1" | grep -E "/bin/$2\$|/games/$2\$" | head -n1; }
stockfish="$(binary_of stockfish stockfish)"
toga="$(binary_of toga2 toga2)"

if [ ! -d "$root/tests/e2e/node_modules" ]; then
  (cd "$root/tests/e2e" && npm ci --no-audit --no-fund)
fi
cmake --build "$root/build" -j2 --target engine

sf="sf${STOCKFISH_ELO:-1800}=$stockfish|Threads=1|UCI_LimitStrength=true|UCI_Elo=${STOCKFISH_ELO:-1800}"
tg="toga-d${TOGA_DEPTH:-4}=$toga|Number of Threads=1|OwnBook=false|Search Depth=${TOGA_DEPTH:-4}"

status=0
cd "$root/tests/e2e"
for tc in "2000+50:$fast_games" "500+10:$very_fast_games"; do
  control="${tc%%:*}"
  games="${tc##*:}"
  node match.mjs --engine "$root/build/engine" --games "$games" --tc "$control" \
    --log "$log_dir/match-$control.jsonl" --concurrency "${CONCURRENCY:-1}" \
    --opponent "$sf" --opponent "$tg" || status=1
done
exit "$status"
