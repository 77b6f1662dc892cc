#!/usr/bin/env bash
# Nodes per second of this engine against Debian's toga2 and glaurung, in one
# run: the same positions, a fixed time per position (default 4000 ms), each
# engine's own reported figure. Engines count nodes differently, so compare
# the figures with care; they show where this engine stands, not a target.
#
# usage: bench/nps-vs-engines.sh [MILLISECONDS]   (env: BUILD; installs the
# two engines when missing)
set -euo pipefail
cd "$(dirname "$0")/.."
ms="${1:-4000}"
engine="${BUILD:-build}/engine"
[ -x "$engine" ] || make build >/dev/null
missing=()
[ -x /usr/games/toga2 ] || missing+=(toga2)
[ -x /usr/games/glaurung ] || missing+=(glaurung)
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq >/dev/null
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi
echo "nodes per second at ${ms} ms per position (4 positions, then the mean)"
for name in engine /usr/games/toga2 /usr/games/glaurung; do
  binary="$name"
  [ "$name" = engine ] && binary="$engine"
  printf '%-20s %s\n' "$(basename "$name")" "$(node bench/uci-nps.mjs "$ms" "$binary")"
done
