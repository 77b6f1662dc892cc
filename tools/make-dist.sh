#!/usr/bin/env bash
# Release binaries in dist/: the engine for Linux x86-64 (static) and for
# Windows x86-64, each as a portable x86-64 build and an x86-64-v3 build
# (popcount, BMI2, AVX2), and the browser build (engine-web.tar.gz), with
# SHA256SUMS and a note on which to pick.
# Every binary is checked by the bench node total it gives through UCI: the
# Linux ones natively, the Windows ones under wine behind the pipe relay. A
# variant this machine's processor cannot run is reported and not checked.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs="${JOBS:-2}"
work=build-dist
rm -rf dist
mkdir -p dist "$work"

configure_and_build() {  # build directory, then cmake options
  local dir="$1"
  shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DENGINE_TESTS=OFF "$@" >/dev/null
  cmake --build "$dir" -j "$jobs" --target engine bench >/dev/null
}

for arch in x86-64 x86-64-v3; do
  configure_and_build "$work/linux-$arch" -DENGINE_ARCH="$arch" -DENGINE_STATIC=ON
  cp "$work/linux-$arch/engine" "dist/engine-linux-$arch"
  configure_and_build "$work/windows-$arch" -DENGINE_ARCH="$arch" \
    -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
  cp "$work/windows-$arch/engine.exe" "dist/engine-windows-$arch.exe"
done

# Under wine a Linux pipe is no Windows pipe; the relay gives the engine one.
relay="$work/win_relay.exe"
x86_64-w64-mingw32-g++-posix -O2 -static -o "$relay" tools/win_relay.cpp

expected=$("$work/linux-x86-64/bench" | sed -n 's/^Nodes searched *: //p')
echo "bench signature of the portable build: $expected"
cpu_runs() {  # architecture
  [ "$1" = x86-64 ] || grep -qw avx2 /proc/cpuinfo && grep -qw bmi2 /proc/cpuinfo && grep -qw movbe /proc/cpuinfo
}
failed=0
check() {  # artifact, architecture, command...
  local artifact="$1" arch="$2"
  shift 2
  if ! cpu_runs "$arch"; then
    echo "$artifact: not checked (this processor cannot run $arch)"
    return
  fi
  local nodes
  nodes=$(node tools/uci-bench.mjs "$@" | sed -n 's/^Nodes searched *: //p')
  if [ "$nodes" = "$expected" ]; then
    echo "$artifact: bench $nodes, ok"
  else
    echo "$artifact: bench '$nodes', expected $expected" >&2
    failed=1
  fi
}
for arch in x86-64 x86-64-v3; do
  check "engine-linux-$arch" "$arch" "dist/engine-linux-$arch"
  check "engine-windows-$arch.exe" "$arch" tools/wine-run.sh "$relay" "dist/engine-windows-$arch.exe"
done

# The browser build, checked by its bench total under Node.js.
WASM_BUILD="$work/wasm" WEB_OUT="$work/web" tools/build-web.sh >/dev/null
rm -rf "$work/web/test-shots"
check "engine-web (WebAssembly)" x86-64 "$work/web/engine-cli.mjs"
tar -czf dist/engine-web.tar.gz -C "$work" --transform 's,^web,engine-web,' web
[ "$failed" -eq 0 ] || exit 1

cat > dist/README.txt <<'TEXT'
A UCI chess engine: add the binary for your system to a chess GUI as a UCI
engine. It takes no arguments and has one option, Hash (1 to 1024 MB).

  engine-windows-x86-64-v3.exe   Windows, processors from about 2015 on
                                 (Intel Haswell, AMD Excavator/Zen and later)
  engine-windows-x86-64.exe      Windows, any 64-bit processor
  engine-linux-x86-64-v3         Linux (static), processors from about 2015 on
  engine-linux-x86-64            Linux (static), any 64-bit processor

Pick the -v3 build if your processor has AVX2 and BMI2: it is faster and
plays the same moves. If it does not start or crashes at once, the
processor lacks those instructions; use the portable build.

  engine-web.tar.gz              the engine in the browser: a page to play
                                 and analyse, with the engine as WebAssembly

Unpack engine-web.tar.gz on a web server and open its index.html. The
engine's worker shares memory with the page, which a browser allows only
to a cross-origin isolated page: the server must send, with every file,
  Cross-Origin-Opener-Policy: same-origin
  Cross-Origin-Embedder-Policy: require-corp
(node serve.mjs --root . in the unpacked folder serves it so at
http://127.0.0.1:8080/). engine-cli.mjs in the same folder runs the
WebAssembly engine as a console UCI program under Node.js 20.

SHA256SUMS holds the checksums of the four binaries and the web archive.
TEXT
(cd dist && sha256sum engine-* > SHA256SUMS)
ls -l dist
