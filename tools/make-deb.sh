#!/usr/bin/env bash
# The Debian package vorel_<VERSION>_amd64.deb, built with dpkg-deb from the
# two Linux builds of the engine (dynamically linked, as Debian links its
# programs): the command /usr/games/vorel (tools/packaging/debian/vorel, which
# picks the build), the builds in /usr/lib/games/vorel, the manual page,
# the copyright file and the changelog.
# usage: tools/make-deb.sh PORTABLE_ENGINE V3_ENGINE OUT_DIR
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: $0 PORTABLE_ENGINE V3_ENGINE OUT_DIR" >&2; exit 2; }
portable=$(realpath "$1") v3=$(realpath "$2") out=$(realpath "$3")
cd "$(dirname "$0")/.."
src=tools/packaging/debian
version=$(cat VERSION)
logged=$(sed -n '1s/^vorel (\([^)]*\)).*/\1/p' "$src/changelog")
if [ "$logged" != "$version" ]; then
  echo "$src/changelog starts at $logged, VERSION says $version: add an entry" >&2
  exit 1
fi
# The changelog's last date dates the manual page and the files, so that
# the same tree gives the same package.
released=$(sed -n 's/^ -- .*>  //p' "$src/changelog" | head -n 1)
export SOURCE_DATE_EPOCH=$(date -d "$released" +%s)

root=$(mktemp -d)
chmod 0755 "$root"
trap 'rm -rf "$root"' EXIT
install -d "$root/DEBIAN" "$root/usr/games" "$root/usr/lib/games/vorel" \
  "$root/usr/share/man/man6" "$root/usr/share/doc/vorel"
install -m 0755 "$src/vorel" "$root/usr/games/vorel"
for build in x86-64 x86-64-v3; do
  engine=$portable
  [ "$build" = x86-64 ] || engine=$v3
  install -m 0755 "$engine" "$root/usr/lib/games/vorel/vorel-$build"
  strip --remove-section=.comment --remove-section=.note --strip-unneeded "$root/usr/lib/games/vorel/vorel-$build"
done
sed -e "s/@VERSION@/$version/" -e "s/@DATE@/$(date -u -d "@$SOURCE_DATE_EPOCH" +%Y-%m-%d)/" "$src/vorel.6" |
  gzip -9n > "$root/usr/share/man/man6/vorel.6.gz"
install -m 0644 "$src/copyright" "$root/usr/share/doc/vorel/copyright"
gzip -9n < "$src/changelog" > "$root/usr/share/doc/vorel/changelog.gz"
chmod 0644 "$root/usr/share/man/man6/vorel.6.gz" "$root/usr/share/doc/vorel/changelog.gz"

# The libraries' packages, as dpkg-shlibdeps finds them (it wants a
# debian/control beside it, which a package built without a source tree
# lacks: a minimal one does).
mkdir -p "$root.shlibs/debian"
printf 'Source: vorel\n\nPackage: vorel\nArchitecture: amd64\n' > "$root.shlibs/debian/control"
depends=$(cd "$root.shlibs" && dpkg-shlibdeps -O "$root"/usr/lib/games/vorel/vorel-* | sed -n 's/^shlibs:Depends=//p')
rm -rf "$root.shlibs"

sed -e "s/@VERSION@/$version/" -e "s/@DEPENDS@/$depends/" \
  -e "s/@INSTALLED_SIZE@/$(du -sk --exclude=DEBIAN "$root" | cut -f1)/" "$src/control" > "$root/DEBIAN/control"
(cd "$root" && find usr -type f -exec md5sum {} + | sort -k 2) > "$root/DEBIAN/md5sums"
chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"
find "$root" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
dpkg-deb --root-owner-group -Zxz --build "$root" "$out/vorel_${version}_amd64.deb" >/dev/null
echo "$out/vorel_${version}_amd64.deb"
