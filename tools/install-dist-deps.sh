#!/usr/bin/env bash
# Installs what `make dist` and `make dist-check` need, when missing: zip
# and unzip, dpkg-dev (dpkg-shlibdeps, for the package's dependencies),
# lintian, and qemu-user (qemu-x86_64 plays an older processor for the
# check of the x86-64-v3 builds).
set -euo pipefail

missing=()
command -v zip >/dev/null 2>&1 || missing+=(zip)
command -v unzip >/dev/null 2>&1 || missing+=(unzip)
command -v dpkg-shlibdeps >/dev/null 2>&1 || missing+=(dpkg-dev)
command -v lintian >/dev/null 2>&1 || missing+=(lintian)
if [ "${1:-}" = --check ]; then
  command -v qemu-x86_64 >/dev/null 2>&1 || missing+=(qemu-user)
fi
"$(dirname "$0")/apt-install.sh" ${missing[@]+"${missing[@]}"}
