#!/usr/bin/env bash
# Builds the WebAssembly engine with emscripten and assembles build-web/:
# the page, its scripts and libraries, engine.js, engine.wasm, the worker
# and engine-cli.mjs. Extra arguments go to CMake (-DENGINE_WEB_SIMD=OFF).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${WASM_BUILD:-build-wasm}
OUT=${WEB_OUT:-build-web}

tools/install-web-deps.sh
# Debian's emscripten needs its JavaScript modules, which Node.js does not
# look for by itself.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
emcmake cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DENGINE_TESTS=OFF "$@" >/dev/null
cmake --build "$BUILD" -j "${JOBS:-2}" --target engine

node web/server/assemble.mjs "$OUT" "$BUILD"
