#!/usr/bin/env bash
# Installs what the browser build and its tests need, when missing: Debian's
# emscripten, chromium and firefox-esr (without recommended packages), and
# the page's npm packages from web/package-lock.json.
set -euo pipefail
cd "$(dirname "$0")/.."

missing=()
command -v emcc >/dev/null 2>&1 || missing+=(emscripten)
[ -x /usr/bin/chromium ] || missing+=(chromium)
[ -x /usr/bin/firefox-esr ] || missing+=(firefox-esr)
tools/apt-install.sh ${missing[@]+"${missing[@]}"}
if [ -f web/package-lock.json ] && { [ ! -d web/node_modules/puppeteer-core ] || [ ! -d web/node_modules/chessops ]; }; then
  npm ci --prefix web --no-audit --no-fund >/dev/null
fi
