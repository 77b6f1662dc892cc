#!/usr/bin/env bash
# Self-play of the engine under a tournament-manager client (selfplay.mjs).
# Installs the client's locked packages on first use, then plays 4 fast games.
# usage: run-selfplay.sh ENGINE_BINARY
#   ENGINE_BINARY may be a script that starts the engine (the Windows build
#   passes one that runs engine.exe under wine behind win_relay.exe).
set -euo pipefail
engine="$(realpath "$1")"
cd "$(dirname "$0")"
if [ ! -d node_modules ]; then
  npm ci --no-audit --no-fund
fi
exec node selfplay.mjs "$engine" 4 1000 50
