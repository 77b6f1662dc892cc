#!/usr/bin/env bash
# Calibration of the engine's strength limit against Debian's stockfish
# (bench/calibrate.mjs): installs stockfish and the match client's packages
# when missing, builds the engine (the engine alone, as `make EXE=...` does)
# into a private copy, so that edits to the source during the run do not
# reach it, then plays the points and prints the table in Markdown.
# Opt-in and slow: the default points take about 40 minutes with the default
# two games at a time.
#
# usage: bench/calibrate.sh [calibrate.mjs options]
#   for example: bench/calibrate.sh --points full,1800,1500,1350,1150 --games 60
#   ENGINE=PATH plays that binary instead of building one; the other options
#   (--points, --games, --tc, --concurrency, --seed, --log-dir, --spread,
#   --engine-args, --hash) are described at the top of bench/calibrate.mjs.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

dpkg -s stockfish >/dev/null 2>&1 || "$root/tools/apt-install.sh" stockfish
stockfish="$(dpkg -L stockfish | grep -E '/(bin|games)/stockfish$' | head -n1)"

if [ ! -d "$root/tests/e2e/node_modules" ]; then
  (cd "$root/tests/e2e" && npm ci --no-audit --no-fund)
fi

engine="${ENGINE:-}"
if [ -z "$engine" ]; then
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
  make -C "$root" --no-print-directory EXE="$work/engine" >/dev/null
  engine="$work/engine"
fi

node "$root/bench/calibrate.mjs" --engine "$engine" --stockfish "$stockfish" "$@"
