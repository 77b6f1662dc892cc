#!/usr/bin/env bash
# Installs what the Windows build and its tests need, when missing: Debian's
# mingw-w64 cross compiler (posix thread model) and wine (about 170 MB).
set -euo pipefail

missing=()
command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1 || missing+=(g++-mingw-w64-x86-64-posix)
[ -x /usr/lib/wine/wine64 ] || command -v wine64 >/dev/null 2>&1 || missing+=(wine64)
"$(dirname "$0")/apt-install.sh" ${missing[@]+"${missing[@]}"}
