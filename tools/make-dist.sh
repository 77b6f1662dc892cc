#!/usr/bin/env bash
# The release in dist/, all of version VERSION:
#  - the engine for Linux x86-64 (static) and for Windows x86-64, each as a
#    portable x86-64 build and an x86-64-v3 build (popcount, BMI2, AVX2);
#  - the Debian package vorel_<version>_amd64.deb (tools/make-deb.sh, from
#    two dynamically linked builds), checked by lintian;
#  - vorel-<version>-windows.zip: the two .exe files, README.txt and COPYING.txt;
#  - vorel-<version>.tgz: the npm package of the WebAssembly engine
#    (web/npm/ with the engine's bridge and client from web/engine/, the
#    page's chess core from web/chess/ and isolate.js, and chessops bundled);
#  - the browser build (engine-web.tar.gz);
#  - README.txt on which to pick, and SHA256SUMS over all of them.
# Every binary is checked by the bench node total it gives through UCI: the
# Linux ones natively, the Windows ones under wine behind the pipe relay.
# The portable and WebAssembly builds are always checked; only an x86-64-v3
# build on a processor without what it uses goes unchecked, and the output
# says so and names what is missing.
# `make dist-check` (tools/check-dist.sh) installs and runs the packages.
#
# tools/make-dist.sh --cannot-run ARCH  only prints why this processor cannot
# run ARCH's builds (nothing when it can) and exits; DIST_CPUINFO names a
# file to read in place of /proc/cpuinfo (tests/dist-cpu-choice.sh).
set -euo pipefail

# The processor's flags, as the kernel lists them.
cpu_flags=$(grep -m 1 '^flags' "${DIST_CPUINFO:-/proc/cpuinfo}" 2>/dev/null || true)
# Why this processor cannot run ARCH's builds; nothing when it can. The
# x86-64-v3 builds need what the Debian package's launcher asks for
# (tools/packaging/debian/vorel); the portable builds run on any x86-64
# processor and the WebAssembly build wherever Node.js runs.
cannot_run() {  # architecture
  [ "$1" = x86-64-v3 ] || return 0
  local flag missing=""
  for flag in avx avx2 bmi1 bmi2 fma f16c movbe popcnt sse4_1 sse4_2 ssse3 cx16 lahf_lm; do
    case " $cpu_flags " in
      *" $flag "*) ;;
      *) missing+=" $flag" ;;
    esac
  done
  [ -z "$missing" ] || echo "this processor lacks$missing, which $1 needs"
}
if [ "${1:-}" = --cannot-run ]; then
  cannot_run "${2:?usage: $0 --cannot-run ARCH}"
  exit 0
fi

cd "$(dirname "$0")/.."

jobs="${JOBS:-2}"
work=build-dist
version=$(cat VERSION)
rm -rf dist
mkdir -p dist "$work"

configure_and_build() {  # build directory, then cmake options
  local dir="$1"
  shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DENGINE_TESTS=OFF "$@" >/dev/null
  cmake --build "$dir" -j "$jobs" --target engine bench >/dev/null
}

# The Linux programs with the compiler of the default build (clang++ where it
# is installed: its code searches some 7 % faster than g++'s, with the same
# nodes); Windows with mingw-w64's g++.
linux_cxx=$(make -s print-compiler)
for arch in x86-64 x86-64-v3; do
  configure_and_build "$work/linux-$arch" -DENGINE_ARCH="$arch" -DENGINE_STATIC=ON -DCMAKE_CXX_COMPILER="$linux_cxx"
  cp "$work/linux-$arch/engine" "dist/engine-linux-$arch"
  configure_and_build "$work/windows-$arch" -DENGINE_ARCH="$arch" \
    -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
  cp "$work/windows-$arch/engine.exe" "dist/engine-windows-$arch.exe"
  # The Debian package's builds: linked as Debian links its programs.
  configure_and_build "$work/deb-$arch" -DENGINE_ARCH="$arch" -DCMAKE_CXX_FLAGS=-D_FORTIFY_SOURCE=2 \
    "-DCMAKE_EXE_LINKER_FLAGS=-Wl,-z,relro,-z,now" -DCMAKE_CXX_COMPILER="$linux_cxx"
done

# Under wine a Linux pipe is no Windows pipe; the relay gives the engine one.
relay="$work/win_relay.exe"
x86_64-w64-mingw32-g++-posix -O2 -static -o "$relay" tools/win_relay.cpp

expected=$("$work/linux-x86-64/bench" | sed -n 's/^Nodes searched *: //p')
echo "bench signature of the portable build: $expected"
failed=0
check() {  # artifact, architecture, command...
  local artifact="$1" arch="$2" reason
  shift 2
  reason=$(cannot_run "$arch")
  if [ -n "$reason" ]; then
    echo "$artifact: not checked ($reason)"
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
  check "the Debian package's $arch build" "$arch" "$work/deb-$arch/engine"
done

# The browser build, checked by its bench total under Node.js.
WASM_BUILD="$work/wasm" WEB_OUT="$work/web" tools/build-web.sh >/dev/null
rm -rf "$work/web/test-shots"
cp COPYING "$work/web/COPYING"  # the licence travels with every artefact
check "engine-web (WebAssembly)" wasm "$work/web/engine/engine-cli.mjs"
tar -czf dist/engine-web.tar.gz -C "$work" --transform 's,^web,engine-web,' web
[ "$failed" -eq 0 ] || exit 1

# The Debian package, and lintian's word on it (errors fail the release).
deb=$(tools/make-deb.sh "$work/deb-x86-64/engine" "$work/deb-x86-64-v3/engine" dist)
linted=0
report=$(lintian --fail-on error "$deb" 2>&1 | sed '/running with root privileges/d') || linted=$?
echo "lintian $(basename "$deb"): ${report:-no tags}"
[ "$linted" -eq 0 ]

# The Windows zip: both .exe files, a README.txt and the licence as
# COPYING.txt, both with Windows line ends.
zipped="vorel-$version-windows"
rm -rf "$work/zip" && mkdir -p "$work/zip/$zipped"
cp dist/engine-windows-x86-64.exe dist/engine-windows-x86-64-v3.exe "$work/zip/$zipped/"
sed -e "s/@VERSION@/$version/" -e 's/$/\r/' tools/packaging/windows/README.txt > "$work/zip/$zipped/README.txt"
sed -e 's/$/\r/' COPYING > "$work/zip/$zipped/COPYING.txt"
(cd "$work/zip" && zip -qrX "../../dist/$zipped.zip" "$zipped")

# The npm package (tools/assemble-npm.mjs lists what goes in it, chessops
# bundled), the version from VERSION.
package="$work/npm"
node tools/assemble-npm.mjs "$package" "$work/wasm" "$version" >/dev/null
(cd "$package" && npm pack --silent --pack-destination ../../dist >/dev/null)

cat > dist/README.txt <<TEXT
Vorel $version, a UCI chess engine: add the binary for your system to a
chess GUI as a UCI engine. Its "uci" reply names one option, Hash (1 to
1024 MB); with the argument --all-options it names MultiPV,
UCI_LimitStrength, UCI_Elo, Ponder, Clock Manager and Move Overhead too.

Packages, installed as each platform installs programs:

  vorel_${version}_amd64.deb
      Debian and Ubuntu (amd64): sudo apt install ./vorel_${version}_amd64.deb
      then the command is vorel (in /usr/games); it runs the build the
      processor can run, and "man vorel" tells the rest.
  vorel-$version-windows.zip
      Windows: the two .exe files below and a README.txt on which to pick.
  vorel-$version.tgz
      npm package of the engine as WebAssembly, for web pages and Node.js:
      npm install ./vorel-$version.tgz, then import { createEngine } from
      'vorel' (its README.md tells the rest); npx vorel runs it as a
      console UCI engine.

The binaries alone:

  engine-windows-x86-64-v3.exe   Windows, processors from about 2015 on
                                 (Intel Haswell, AMD Excavator/Zen and later)
  engine-windows-x86-64.exe      Windows, any 64-bit processor
  engine-linux-x86-64-v3         Linux (static), processors from about 2015 on
  engine-linux-x86-64            Linux (static), any 64-bit processor

Pick the -v3 build if your processor has AVX2 and BMI2: it is faster and
plays the same moves. On a processor without them it does not start: it
prints one line naming what the processor lacks and the build to use.

  engine-web.tar.gz              the engine in the browser: a page to play
                                 and analyse, with the engine as WebAssembly

Unpack engine-web.tar.gz on a web server and open its index.html. The
engine's worker shares memory with the page, which a browser allows only
to a cross-origin isolated page, one served with
  Cross-Origin-Opener-Policy: same-origin
  Cross-Origin-Embedder-Policy: require-corp
What each kind of host needs:
  - a server that sends those two headers: nothing more. "node serve.mjs"
    in the unpacked folder is one; it serves the folder at
    http://127.0.0.1:8080/ (this machine only).
  - a plain static host over https (GitHub Pages and the like), or any
    server on this machine (http://localhost/, python3 -m http.server):
    the page installs a service worker that adds the headers, and reloads
    itself once. Nothing to do.
  - plain http from another machine, or the file opened from disk
    (file://): the engine cannot run there; the page says so and how to
    serve it.
engine-cli.mjs in the same folder runs the WebAssembly engine as a
console UCI program under Node.js 20.

SHA256SUMS holds the checksums of every file here. A file broken or cut
short in the download fails the check: in the folder of the downloads run
  sha256sum --ignore-missing -c SHA256SUMS
(each file checked says OK), or on Windows, in PowerShell,
  Get-FileHash vorel-$version-windows.zip
and compare the hash with the file's line in SHA256SUMS.
TEXT
(cd dist && sha256sum engine-* vorel* README.txt > SHA256SUMS)
ls -l dist
