#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer into build-fuzz/ and runs each for a while.
#
#   tools/fuzz.sh [SECONDS_PER_TARGET=60] [TARGET...]   (0 seconds: build only)
#
# Targets: fuzz_fen, fuzz_position, fuzz_uci (all by default), run one after
# the other on the checked-in corpus (tests/fuzz/corpus/<target>, read only)
# plus a scratch corpus (build-fuzz/corpus/<target>, where new inputs go),
# with the target's dictionary of words and bad values (tests/fuzz/<target>.dict)
# where it has one.
# Crashes land in build-fuzz/crashes/<target>/. Minimise one with
#   build-fuzz/<target> -minimize_crash=1 -runs=100000 <crash file>
# and, once fixed, add it to the checked-in corpus.
set -euo pipefail
cd "$(dirname "$0")/.."

SECONDS_PER_TARGET=${1:-60}
shift || true
TARGETS=("$@")
[ ${#TARGETS[@]} -gt 0 ] || TARGETS=(fuzz_fen fuzz_position fuzz_uci)
OUT=build-fuzz
# Whole-table loops run at every input are left out of the coverage tracing
# (tests/fuzz/coverage-ignore.txt): traced, they cost more than the searches.
FLAGS=(-std=c++20 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -g -O1
       -fno-omit-frame-pointer -Isrc -Wall -Wextra -Wshadow
       -fsanitize-coverage-ignorelist=tests/fuzz/coverage-ignore.txt)

apt_install() { apt-get install -y "$@" || { apt-get update && apt-get install -y "$@"; }; }

# The compiler: CXX_FUZZ when set, else clang++ on the PATH, else the newest
# /usr/lib/llvm-*/bin/clang++; Debian's clang is installed when there is none.
find_clang() {
  if [ -n "${CXX_FUZZ:-}" ]; then echo "$CXX_FUZZ"; return; fi
  command -v clang++ && return
  ls -d /usr/lib/llvm-*/bin/clang++ 2>/dev/null | sort -V | tail -n1 || true
}
CXX=$(find_clang)
if [ -z "$CXX" ]; then
  apt_install clang
  CXX=$(find_clang)
fi

# libFuzzer: a do-nothing target must link. Its runtime comes with Debian's
# compiler-rt development package of the compiler's major version.
mkdir -p "$OUT/obj"
links_fuzzer() {
  echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' |
    "$CXX" -fsanitize=fuzzer -x c++ - -o "$OUT/obj/link-check" >/dev/null 2>&1
}
if ! links_fuzzer; then
  apt_install "libclang-rt-$("$CXX" -dumpversion | cut -d. -f1)-dev"
  links_fuzzer || { echo "$CXX cannot link libFuzzer" >&2; exit 1; }
fi
echo "compiler: $CXX ($("$CXX" -dumpversion))"

# The engine without its main() and for this system (no windows.cpp or web.cpp),
# compiled once; each target links it.
OBJECTS=()
while IFS= read -r source; do
  object="$OUT/obj/$(echo "${source#src/}" | tr / _).o"
  if [ ! -f "$object" ] || [ -n "$(find src -newer "$object" -name '*.h' -print -quit)" ] || [ "$source" -nt "$object" ]; then
    echo "compiling $source"
    # -fsanitize=fuzzer-no-link: coverage instrumentation without libFuzzer's main.
    "$CXX" "${FLAGS[@]/-fsanitize=fuzzer,address,undefined/-fsanitize=fuzzer-no-link,address,undefined}" -c "$source" -o "$object"
  fi
  OBJECTS+=("$object")
done < <(find src -name '*.cpp' ! -path src/main.cpp ! -path src/platform/windows.cpp ! -path src/platform/web.cpp | sort)

for target in "${TARGETS[@]}"; do
  echo "linking $target"
  "$CXX" "${FLAGS[@]}" "tests/fuzz/$target.cpp" "${OBJECTS[@]}" -o "$OUT/$target"
done

# 0 seconds: build only (for replaying crash files by hand).
[ "$SECONDS_PER_TARGET" != 0 ] || exit 0

SUMMARY=()
for target in "${TARGETS[@]}"; do
  mkdir -p "$OUT/corpus/$target" "$OUT/crashes/$target"
  log="$OUT/$target.log"
  echo "running $target for $SECONDS_PER_TARGET s (log: $log)"
  status=0
  started=$(date +%s.%N)
  # A target's dictionary (tests/fuzz/<target>.dict), when it has one.
  dict=()
  [ ! -f "tests/fuzz/$target.dict" ] || dict=(-dict="tests/fuzz/$target.dict")
  # The scratch corpus comes first: libFuzzer writes new inputs there.
  "$OUT/$target" "${dict[@]}" -max_total_time="$SECONDS_PER_TARGET" -timeout=30 -rss_limit_mb=2048 -max_len=4096 \
    -print_final_stats=1 -artifact_prefix="$OUT/crashes/$target/" \
    "$OUT/corpus/$target" "tests/fuzz/corpus/$target" >"$log" 2>&1 || status=$?
  run_time=$(awk -v a="$started" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  line="$target: executions ${executions:-?}, run time ${run_time} s, ${rate:-?} exec/s, exit status $status"
  [ "$status" -eq 0 ] || line="$line (see $log and $OUT/crashes/$target/)"
  echo "$line"
  SUMMARY+=("$line")
done

echo
echo "summary"
printf '  %s\n' "${SUMMARY[@]}"
for target in "${TARGETS[@]}"; do
  if [ -n "$(ls -A "$OUT/crashes/$target" 2>/dev/null)" ]; then exit 1; fi
done
