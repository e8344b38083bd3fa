#!/usr/bin/env bash
# Builds the Debian package of the build with CPack and checks what it holds:
# the executable, the assets, the desktop entry, the icons and the licences,
# and a Depends line that dpkg-shlibdeps filled in; lintian and AppStream find nothing wrong.
# Usage: PackageTest.sh BUILD_DIR
set -euo pipefail
build=$(realpath "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/grimhold-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && "${CPACK:-cpack}" -G DEB -B "$work" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/grimhold_*.deb 2>/dev/null | head -n1)
[ -n "$deb" ] || { cat "$work/cpack.log"; fail "no grimhold_*.deb"; }
dpkg-deb -c "$deb" | awk '{print $NF}' >"$work/files"
for f in ./usr/games/grimhold ./usr/share/grimhold/project.json ./usr/share/grimhold/scenes/Game.json \
         ./usr/share/grimhold/generated/manifest.json ./usr/share/applications/org.grimhold.grimhold.desktop ./usr/share/metainfo/org.grimhold.grimhold.metainfo.xml \
         ./usr/share/icons/hicolor/48x48/apps/grimhold.png ./usr/share/icons/hicolor/256x256/apps/grimhold.png \
         ./usr/share/doc/grimhold/copyright ./usr/share/doc/grimhold/changelog.gz; do
  grep -qxF "$f" "$work/files" || fail "$f is not in the package"
done
depends=$(dpkg-deb -f "$deb" Depends)
for d in libc6 libsdl2-2.0-0 libopenal1 libgl1 fonts-dejavu-core; do
  [[ "$depends" == *"$d"* ]] || fail "Depends lacks $d: $depends"
done
# Debian's own checks: no error or warning from lintian, and what a software centre reads validates.
lintian --fail-on error,warning --suppress-tags arch-dep-package-has-big-usr-share "$deb" >"$work/lintian.log" 2>&1 \
  || { cat "$work/lintian.log"; fail "lintian"; }
mkdir "$work/root" && dpkg-deb -x "$deb" "$work/root"
grep -qx 'Exec=grimhold' "$work/root/usr/share/applications/org.grimhold.grimhold.desktop" \
  || fail "the package's desktop entry does not start grimhold from /usr/games"
appstreamcli validate-tree --no-net "$work/root" >"$work/appstream.log" 2>&1 || { cat "$work/appstream.log"; fail "appstreamcli validate-tree"; }
echo "$(basename "$deb"): $(stat -c %s "$deb") bytes; Depends: $depends"
