#!/usr/bin/env bash
# The web page's tests: the static server's rules and the page in headless
# Chromium against the wasm engine in build-web (or WEB_ROOT), then the
# page's tests again in headless Firefox ESR.
# Installs web/'s locked npm packages on first use. Neither Playwright nor
# puppeteer downloads a browser here: the tests use Debian's
# /usr/bin/chromium and /usr/bin/firefox-esr.
# A test that hangs fails at its timeout (scaled by TEST_SLOW_FACTOR), and
# a run fails unless every test file named passed at least one test.
set -euo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$repo"
export PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1
export PUPPETEER_SKIP_DOWNLOAD=1
if [ ! -d web/node_modules/playwright-core ] || [ ! -d web/node_modules/puppeteer-core ] || [ ! -d web/node_modules/cm-chessboard ] || [ ! -d web/node_modules/chess.js ] || [ ! -d web/node_modules/chessops ] || [ ! -d web/node_modules/idb ] || [ ! -d web/node_modules/fake-indexeddb ] || [ ! -d web/node_modules/@axe-core/playwright ] || [ ! -d web/node_modules/axe-core ]; then
  npm ci --prefix web --no-audit --no-fund
fi
if [ ! -x "${CHROMIUM:-/usr/bin/chromium}" ]; then
  echo "headless Chromium is missing: apt-get install chromium" >&2
  exit 1
fi
if [ ! -x "${FIREFOX:-/usr/bin/firefox-esr}" ]; then
  echo "headless Firefox is missing: apt-get install firefox-esr" >&2
  exit 1
fi
slow=${TEST_SLOW_FACTOR:-1}
tally=$(mktemp)
trap 'rm -f "$tally"' EXIT
node_tests() {
  node --test --test-concurrency=1 --test-force-exit --test-timeout=$((300000 * slow)) \
    --test-reporter=spec --test-reporter-destination=stdout \
    --test-reporter=./tests/web/tally.mjs --test-reporter-destination="$tally" "$@"
  node tests/web/tally.mjs "$tally" "$@"
}
node_tests tests/web/*.test.mjs
echo "== the page again, in Firefox ESR"
# Every page test (tests/web/page*.test.mjs) and the hosting test run again.
PAGE_BROWSER=firefox node_tests tests/web/page*.test.mjs tests/web/hosting.test.mjs
