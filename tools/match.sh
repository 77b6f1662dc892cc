#!/usr/bin/env bash
# Match of the engine against Debian's UCI engines under tests/e2e/match.mjs:
# a very fast and a fast time control, every move and pv checked, clocks on
# the wall. Installs the opponents and the client's packages when missing,
# builds the engine, then plays CONCURRENCY games at a time (default 1).
# Opt-in: with the default game counts and CONCURRENCY=2, about 50 minutes.
#
# usage: tools/match.sh [VERY_FAST_GAMES=334] [FAST_GAMES=34] [LOG_DIR=/tmp]
#   game counts are per opponent, at 1 s + 0.01 s and at 10 s + 0.1 s; the
#   logs are LOG_DIR/match-BASE+INC.jsonl
# Opponents, all single-threaded with a 16 MB table and no opening book:
#   stockfish held back by its own strength limit (UCI_Elo, default 1800),
#   toga2 held back by its own depth limit (Search Depth, default 4),
#   glaurung at full strength.
# STOCKFISH_ELO and TOGA_DEPTH override those. CONCURRENCY=2 plays two games
# at once (one per core on a two-core machine).
set -euo pipefail
very_fast_games="${1:-334}"
fast_games="${2:-34}"
log_dir="${3:-/tmp}"
root="$(cd "$(dirname "$0")/.." && pwd)"

need=()
for pkg in stockfish toga2 glaurung; do
  dpkg -s "$pkg" >/dev/null 2>&1 || need+=("$pkg")
done
if [ "${#need[@]}" -gt 0 ]; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}"
fi
binary_of() { dpkg -L "$1" | grep -E "/bin/$2\$|/games/$2\$" | head -n1; }
stockfish="$(binary_of stockfish stockfish)"
toga="$(binary_of toga2 toga2)"
glaurung="$(binary_of glaurung glaurung)"

if [ ! -d "$root/tests/e2e/node_modules" ]; then
  (cd "$root/tests/e2e" && npm ci --no-audit --no-fund)
fi
cmake --build "$root/build" -j2 --target engine

sf="sf${STOCKFISH_ELO:-1800}=$stockfish|Threads=1|UCI_LimitStrength=true|UCI_Elo=${STOCKFISH_ELO:-1800}"
tg="toga-d${TOGA_DEPTH:-4}=$toga|Number of Threads=1|OwnBook=false|Search Depth=${TOGA_DEPTH:-4}"
gl="glaurung=$glaurung|Threads=1|OwnBook=false|Ponder=false"

mkdir -p "$log_dir"
status=0
cd "$root/tests/e2e"
for tc in "1000+10:$very_fast_games" "10000+100:$fast_games"; do
  control="${tc%%:*}"
  games="${tc##*:}"
  [ "$games" -gt 0 ] || continue
  node match.mjs --engine "$root/build/engine" --games "$games" --tc "$control" \
    --log "$log_dir/match-$control.jsonl" --concurrency "${CONCURRENCY:-1}" \
    --opponent "$sf" --opponent "$tg" --opponent "$gl" || status=1
done
exit "$status"
