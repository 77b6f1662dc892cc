#!/usr/bin/env bash
# Which release builds `make dist` checks by their bench total on which
# processor (tools/make-dist.sh --cannot-run, with DIST_CPUINFO naming a
# made-up /proc/cpuinfo): the portable and WebAssembly builds on every
# processor, the x86-64-v3 builds only where every flag they need is listed.
# Nothing is built.
set -euo pipefail
cd "$(dirname "$0")/.."

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

base="fpu vme de pse tsc msr pae mce cx8 apic sep cmov pat clflush mmx fxsr sse sse2 ht syscall nx lm"
v3="cx16 lahf_lm popcnt sse4_1 sse4_2 ssse3 movbe avx avx2 bmi1 bmi2 fma f16c abm"
without() {  # flags to leave out of the x86-64-v3 list
  local flag kept=""
  for flag in $v3; do
    case " $* " in *" $flag "*) ;; *) kept+=" $flag" ;; esac
  done
  echo "$kept"
}
cpuinfo() {  # name, flags
  printf 'processor\t: 0\nflags\t\t: %s\n\nprocessor\t: 1\nflags\t\t: %s\n' "$2" "$2" > "$scratch/$1"
}
cpuinfo every "$base $v3"
cpuinfo no-bmi2-movbe "$base $(without bmi2 movbe)"
cpuinfo no-avx2 "$base $(without avx2)"
# avx512f and avx2 present, avx itself missing: a flag counts only whole.
cpuinfo no-plain-avx "$base $(without avx) avx512f"
cpuinfo nehalem "$base cx16 lahf_lm popcnt sse4_1 sse4_2 ssse3"

# cpuinfo file | architecture | what make dist does with that build
cases="
every          | x86-64    | checked
every          | wasm      | checked
every          | x86-64-v3 | checked
no-bmi2-movbe  | x86-64    | checked
no-bmi2-movbe  | wasm      | checked
no-bmi2-movbe  | x86-64-v3 | lacks bmi2 movbe
no-avx2        | x86-64    | checked
no-avx2        | x86-64-v3 | lacks avx2
no-plain-avx   | x86-64-v3 | lacks avx
nehalem        | x86-64    | checked
nehalem        | wasm      | checked
nehalem        | x86-64-v3 | lacks avx avx2 bmi1 bmi2 fma f16c movbe
missing        | x86-64    | checked
missing        | wasm      | checked
missing        | x86-64-v3 | lacks avx avx2 bmi1 bmi2 fma f16c movbe popcnt sse4_1 sse4_2 ssse3 cx16 lahf_lm
"

failures=0
while IFS='|' read -r file arch want; do
  file=$(echo $file) arch=$(echo $arch) want=$(echo $want)
  [ -n "$file" ] || continue
  reason=$(DIST_CPUINFO="$scratch/$file" tools/make-dist.sh --cannot-run "$arch")
  if [ -z "$reason" ]; then
    got=checked
  else
    # "this processor lacks F1 F2, which ARCH needs": the flags, in order.
    got=$(echo "$reason" | sed -n "s/^this processor \(lacks .*\), which $arch needs\$/\1/p")
    got=$(echo ${got:-"unexpected reason: $reason"} | tr -s ' ')
  fi
  if [ "$got" != "$want" ]; then
    echo "FAIL $file, $arch: got '$got', expected '$want'"
    failures=$((failures + 1))
  fi
done <<< "$cases"
[ "$failures" -eq 0 ] || exit 1
echo "make dist's processor choice: all cases as expected"
