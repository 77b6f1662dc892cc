#!/usr/bin/env bash
# The engine under Debian's polyglot adapter (UCI to xboard): a scripted
# xboard session whose relayed moves must all be legal (checked by chess.js
# in tests/e2e/polyglot-check.mjs). Installs polyglot and the client's
# packages when missing. Exits non-zero on any failure.
# usage: tools/polyglot-check.sh [ENGINE_BINARY=build/engine] [ENGINE_MOVES=6]
#   ENGINE_BINARY may be a script that starts the engine (the Windows build
#   passes one that runs engine.exe under wine behind win_relay.exe).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
engine="$(realpath "${1:-$root/build/engine}")"
moves="${2:-6}"

dpkg -s polyglot >/dev/null 2>&1 || "$root/tools/apt-install.sh" polyglot
polyglot="$(dpkg -L polyglot | grep -E '/(bin|games)/polyglot$' | head -n1)"
if [ ! -d "$root/tests/e2e/node_modules" ]; then
  (cd "$root/tests/e2e" && npm ci --no-audit --no-fund)
fi

dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
cat > "$dir/engine.ini" <<INI
[PolyGlot]
EngineDir = $dir
EngineCommand = $engine
Book = false
Log = true
LogFile = $dir/polyglot.log
Resign = false
[Engine]
Hash = 16
INI

cd "$root/tests/e2e"
if ! node polyglot-check.mjs "$polyglot" "$dir/engine.ini" "$moves"; then
  echo "--- polyglot log (currmove lines left out) ---"
  grep -v 'info currmove' "$dir/polyglot.log" | tail -n 80 || true
  exit 1
fi
