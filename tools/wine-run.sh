#!/usr/bin/env bash
# Runs a Windows program under wine and passes its exit status through; the
# cross build's CTest runs every .exe through this (see
# cmake/mingw-w64-x86_64.cmake).
# usage: tools/wine-run.sh PROGRAM.exe [ARGUMENTS...]
#
# A private wine prefix, made on first use (several seconds); WINEPREFIX from
# the environment is not used, so that no one's own prefix is touched.
#   ENGINE_WINEPREFIX  the prefix (default ${XDG_CACHE_HOME:-$HOME/.cache}/chess-engine-wine)
#   ENGINE_WINE        the wine loader (default /usr/lib/wine/wine64, else wine64 or wine)
#   ENGINE_WINE_KEEP   seconds the wine server stays up after its last program (default 900)
set -euo pipefail

if [ $# -lt 1 ]; then
  echo "usage: $0 PROGRAM.exe [ARGUMENTS...]" >&2
  exit 2
fi

cache="${XDG_CACHE_HOME:-${HOME:-/tmp}/.cache}"
export WINEPREFIX="${ENGINE_WINEPREFIX:-$cache/chess-engine-wine}"
export WINEDEBUG=-all
# No menu entries or file associations for this prefix.
export WINEDLLOVERRIDES="winemenubuilder.exe=d${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"

wine="${ENGINE_WINE:-}"
if [ -z "$wine" ]; then
  for candidate in /usr/lib/wine/wine64 wine64 wine; do
    if command -v "$candidate" >/dev/null 2>&1; then
      wine="$(command -v "$candidate")"
      break
    fi
  done
fi
if [ -z "$wine" ]; then
  echo "wine-run: no wine found (set ENGINE_WINE)" >&2
  exit 127
fi
wineserver=""
for candidate in "$(dirname "$wine")/wineserver64" "$(dirname "$wine")/wineserver" \
                 "$(command -v wineserver || true)"; do
  if [ -n "$candidate" ] && [ -x "$candidate" ]; then
    wineserver="$candidate"
    break
  fi
done
if [ -z "$wineserver" ]; then
  echo "wine-run: no wineserver found next to $wine" >&2
  exit 127
fi

mkdir -p "$WINEPREFIX"
# One boot at a time: CTest starts several tests at once on a fresh prefix.
{
  flock 9
  # A wine server that outlives each program: without one every start costs
  # seconds. Exit status 2 means one is already running for this prefix.
  server=0
  "$wineserver" -p"${ENGINE_WINE_KEEP:-900}" </dev/null >/dev/null 2>&1 9>&- || server=$?
  if [ "$server" -eq 0 ]; then
    # A new server: start wine's own helper processes now, with no standard
    # streams. They inherit those of the first program in the prefix, and
    # a reader of a pipe they hold open would wait until the server ends.
    # The first boot also makes the prefix.
    if ! "$wine" wineboot --init </dev/null >/dev/null 2>&1 9>&-; then
      echo "wine-run: wineboot failed for $WINEPREFIX" >&2
      exit 127
    fi
  elif [ "$server" -ne 2 ]; then
    echo "wine-run: cannot start the wine server for $WINEPREFIX" >&2
    exit 127
  fi
} 9>"$WINEPREFIX/.wine-run.lock"

exec "$wine" "$@"
