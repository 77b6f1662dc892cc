#!/usr/bin/env bash
# usage: tools/make-exe-check.sh CXX
#
# The distributed-testing build: in a scratch copy of the source tree,
# `make EXE=<path> CXX=<compiler>` must build the engine with that compiler
# and put it at <path>, and `<path> bench 2` must end with the totals line.
set -euo pipefail
cd "$(dirname "$0")/.."
cxx="${1:?usage: tools/make-exe-check.sh CXX}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

mkdir "$work/tree"
cp -r CMakeLists.txt Makefile cmake src tools "$work/tree/"
env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -C "$work/tree" EXE="$work/engine-built" CXX="$cxx" >"$work/make.log" 2>&1 || { cat "$work/make.log"; exit 1; }

used=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$work"/tree/build-exe/*/CMakeCache.txt)
if [ "$(readlink -f "$used")" != "$(readlink -f "$(command -v "$cxx")")" ]; then
  echo "built with $used, not $cxx"
  exit 1
fi
last=$("$work/engine-built" bench 2 | tail -n 1)
if ! [[ $last =~ ^[0-9]+\ nodes\ [0-9]+\ nps$ ]]; then
  echo "last line of bench: $last"
  exit 1
fi
echo "make EXE= with $cxx: $last"
