#!/usr/bin/env bash
# Installs Debian packages by name, without recommended packages, with sudo
# when not root: tools/apt-install.sh PACKAGE... (nothing to do without any).
set -euo pipefail
[ $# -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "installing $*" >&2
$sudo apt-get update -qq >/dev/null
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "$@" >/dev/null
