#!/usr/bin/env bash
# Installs and runs what `make dist` wrote in dist/, as each platform's users
# do (`make dist-check`, after `make dist`):
#  1. SHA256SUMS passes, and a file cut short fails it;
#  2. the Debian package: installed with apt-get, `vorel` answers uci and
#     gives the bench total, its manual page is installed; then removed.
#     Unpacked with dpkg-deb, its command runs from there, and its launcher
#     picks the build from the processor's flags as the table below says;
#  3. the x86-64-v3 builds under qemu-x86_64 playing a processor of 2010:
#     one line naming the build to use, status 1; the portable build runs;
#  4. the Windows zip: its listing, README.txt's line ends and version, and
#     the bench total of each unpacked .exe under wine;
#  5. the npm package installed offline in a scratch project: a session
#     through the promise API (tests/release/npm-session.mjs), the bench total
#     through its command (npx vorel), and a page that imports it through an
#     import map, in headless Chromium (tests/release/npm-page.mjs).
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
version=$(cat VERSION)
signature=$(cat tests/data/bench_signature.txt)
deb="dist/vorel_${version}_amd64.deb"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
fail() { echo "FAIL: $*" >&2; exit 1; }
# The first word of the last line a bench prints: its node total.
bench_total() { "$@" bench | tail -n 1 | cut -d ' ' -f 1; }
expect_bench() {  # what, command...
  local what="$1" total
  shift
  total=$(bench_total "$@")
  [ "$total" = "$signature" ] || fail "$what: bench $total, expected $signature"
  echo "$what: bench $total, ok"
}
answers_uci() {  # what, command...: "uci", then the end of input (status 0)
  local what="$1" out
  shift
  # Its error stream is kept aside: qemu warns there of processor
  # features it cannot play.
  out=$(echo uci | "$@" 2>"$scratch/errors") || fail "$what: status $?: $(cat "$scratch/errors")"
  grep -q '^uciok' <<<"$out" || fail "$what does not answer uci"
  echo "$what: answers uci"
}

echo "== SHA256SUMS"
(cd dist && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match dist/"
cp dist/SHA256SUMS "$deb" "$scratch/"
truncate -s -1 "$scratch/$(basename "$deb")"
if (cd "$scratch" && sha256sum --quiet --ignore-missing -c SHA256SUMS >/dev/null 2>&1); then
  fail "a package cut short passes SHA256SUMS"
fi
rm "$scratch"/*
echo "every file matches; a file cut short does not"

echo "== the Debian package, installed"
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "./$deb" >/dev/null
remove() { $sudo env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq vorel >/dev/null; }
trap 'remove; rm -rf "$scratch"' EXIT
[ "$(dpkg-query -W -f '${Version}' vorel)" = "$version" ] || fail "installed version"
# /usr/games is on users' PATH, not always on root's.
PATH=$PATH:/usr/games
[ "$(command -v vorel)" = /usr/games/vorel ] || fail "vorel is not /usr/games/vorel"
answers_uci vorel vorel
expect_bench vorel vorel
dpkg -L vorel | grep -qx /usr/share/man/man6/vorel.6.gz || fail "no manual page"
zcat /usr/share/man/man6/vorel.6.gz | grep -q "^.TH VOREL 6 .* \"vorel $version\"" || fail "manual page header"
remove
trap 'rm -rf "$scratch"' EXIT
[ ! -e /usr/games/vorel ] || fail "vorel still there after removal"
echo "removed"

echo "== the Debian package, unpacked"
dpkg-deb -x "$deb" "$scratch/root"
answers_uci "the unpacked usr/games/vorel" "$scratch/root/usr/games/vorel"

echo "== the x86-64-v3 builds on a processor without AVX2 (qemu-x86_64 -cpu Nehalem)"
for v3 in dist/engine-linux-x86-64-v3 "$scratch/root/usr/lib/games/vorel/vorel-x86-64-v3"; do
  status=0
  message=$(qemu-x86_64 -cpu Nehalem "$v3" 2>&1 </dev/null >"$scratch/out") || status=$?
  [ "$status" -eq 1 ] && [ ! -s "$scratch/out" ] || fail "$v3: status $status on Nehalem"
  [ "$message" = "This is the x86-64-v3 build of the engine, and this processor lacks AVX AVX2 BMI1 BMI2 F16C FMA LZCNT MOVBE: use the portable build, engine-linux-x86-64." ] ||
    fail "$v3 on Nehalem says: $message"
  echo "$v3: $message (status 1)"
  answers_uci "$v3 on a Haswell" qemu-x86_64 -cpu Haswell "$v3"
done
answers_uci "engine-linux-x86-64 on a Nehalem" qemu-x86_64 -cpu Nehalem dist/engine-linux-x86-64

echo "== the processor check's own code in engine-linux-x86-64-v3"
v3=dist/engine-linux-x86-64-v3
objdump -d --no-show-raw-insn "$v3" |
  awk '/^[0-9a-f]+ <.*>:$/ { p = /<(_Z12Cpu_Featuresv|_Z14Cpu_Runs_Build.*|.*Refuse_Missing_Instructions.*)>:$/ } p' > "$scratch/check.s"
[ "$(grep -c '>:$' "$scratch/check.s")" -eq 3 ] || fail "the check's three functions not found"
# VEX-encoded (AVX) instructions start with v; then the BMI, LZCNT,
# popcount and MOVBE ones.
if grep -E $'\t(v[a-z0-9]+|andn|bextr|blsi|blsmsk|blsr|bzhi|mulx|pdep|pext|rorx|sarx|shlx|shrx|lzcnt|tzcnt|popcnt|movbe)\\b' "$scratch/check.s"; then
  fail "the check uses an instruction it checks for"
fi
# The first constructor run (.init_array's first word, little-endian) is the check.
first=$(objdump -s -j .init_array "$v3" | awk 'NR == 5 { print $2 $3 }' | sed 's/\(..\)/\1 /g' | awk '{ for (i = NF; i > 0; i--) printf "%s", $i }')
check=$(nm "$v3" | awk '/Refuse_Missing_Instructions/ { print $1 }')
[ "$((16#$first))" = "$((16#$check))" ] || fail "the first constructor is at $first, the check at $check"
echo "no AVX, BMI, LZCNT, POPCNT or MOVBE instruction in its $(grep -c $'^ *[0-9a-f]*:\t' "$scratch/check.s") instructions; it is the first constructor"

echo "== the launcher's choice"
# Each build replaced by a stand-in that names itself and its arguments.
for build in x86-64 x86-64-v3; do
  printf '#!/bin/sh\necho %s "$@"\n' "$build" > "$scratch/root/usr/lib/games/vorel/vorel-$build"
done
v3_flags="fpu sse sse2 pni ssse3 fma cx16 sse4_1 sse4_2 movbe popcnt xsave avx f16c lahf_lm bmi1 avx2 bmi2"
while IFS='|' read -r flags expected; do
  printf 'processor\t: 0\nflags\t\t: %s\n' "$flags" > "$scratch/cpuinfo"
  got=$(VOREL_CPUINFO="$scratch/cpuinfo" "$scratch/root/usr/games/vorel" bench 5)
  [ "$got" = "$expected bench 5" ] || fail "flags '$flags': ran '$got', expected $expected"
done <<TABLE
$v3_flags|x86-64-v3
$v3_flags avx512f abm|x86-64-v3
${v3_flags/ avx2/}|x86-64
${v3_flags/ bmi2/}|x86-64
${v3_flags/ popcnt/}|x86-64
${v3_flags/ avx / avx512f }|x86-64
fpu sse sse2 pni ssse3 cx16 sse4_1 sse4_2 popcnt lahf_lm|x86-64
|x86-64
TABLE
VOREL_CPUINFO=/nonexistent "$scratch/root/usr/games/vorel" | grep -qx x86-64 || fail "no cpuinfo: not the portable build"
echo "v3 where every flag is listed; portable without AVX2, BMI2, popcount or AVX, or with no list"

echo "== the Windows zip"
zip="dist/vorel-$version-windows.zip"
unzip -Z1 "$zip" | sort > "$scratch/listing"
printf '%s\n' "vorel-$version-windows/" "vorel-$version-windows/README.txt" "vorel-$version-windows/COPYING.txt" \
  "vorel-$version-windows/engine-windows-x86-64-v3.exe" "vorel-$version-windows/engine-windows-x86-64.exe" |
  sort | diff - "$scratch/listing" || fail "the zip's listing"
unzip -q "$zip" -d "$scratch/zip"
readme="$scratch/zip/vorel-$version-windows/README.txt"
if grep -q $'[^\r]$\|^$' "$readme"; then fail "README.txt has a line without CR LF"; fi
grep -q "^Vorel $version for Windows" "$readme" || fail "README.txt names no version"
for arch in x86-64 x86-64-v3; do
  if [ "$arch" = x86-64-v3 ] && ! grep -qw avx2 /proc/cpuinfo; then
    echo "engine-windows-$arch.exe: not run (this processor cannot)"
    continue
  fi
  expect_bench "engine-windows-$arch.exe from the zip, under wine" \
    tools/wine-run.sh "$scratch/zip/vorel-$version-windows/engine-windows-$arch.exe"
done

echo "== the licence in every artefact"
# grep reads the whole listing: one that quit at the first match would end
# tar with a broken pipe, which pipefail takes for a failure.
tar -tzf "dist/vorel-$version.tgz" > "$scratch/npm-listing"
grep -x 'package/LICENSE' "$scratch/npm-listing" >/dev/null || fail "the npm package has no LICENSE"
# chessops and the module it needs travel bundled, with their licences.
for f in chessops/LICENSE.txt @badrap/result/LICENSE; do
  grep -x "package/node_modules/$f" "$scratch/npm-listing" >/dev/null || fail "the npm package has no node_modules/$f"
done
rm "$scratch/npm-listing"
tar -tzf dist/engine-web.tar.gz | grep -x 'engine-web/COPYING' >/dev/null || fail "engine-web.tar.gz has no COPYING"
unzip -p "$zip" "vorel-$version-windows/COPYING.txt" | tr -d '\r' | cmp -s - COPYING || fail "the zip's COPYING.txt is not the licence"

echo "== the npm package, installed offline in a scratch project"
mkdir "$scratch/app"
cd "$scratch/app"
echo '{ "name": "scratch", "private": true }' > package.json
npm install --offline --no-audit --no-fund "$repo/dist/vorel-$version.tgz" >/dev/null
cp "$repo/tests/release/npm-session.mjs" .
node npm-session.mjs "$repo/src/uci/bench_positions.h" "$signature"
answers_uci "npx vorel" npx --offline vorel
expect_bench "npx vorel" npx --offline vorel
cp "$repo/tests/release/npm-page.html" .
(cd "$repo" && tools/install-web-deps.sh && node tests/release/npm-page.mjs "$scratch/app")
echo "dist-check: every artefact installs and runs"
