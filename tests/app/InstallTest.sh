#!/usr/bin/env bash
# Installs the build to a temporary prefix, moves the prefix, and starts the
# installed game headless from there with a fresh data directory: it must find
# its own assets, write nothing under the prefix or beside itself, and no path
# of the checkout or the build may appear in any installed file.
# Usage: InstallTest.sh BUILD_DIR SOURCE_DIR [SANITIZED]
set -euo pipefail
build=$(realpath "$1")
source=$(realpath "$2")
sanitized=${3:-OFF}
work=$(mktemp -d "${TMPDIR:-/tmp}/grimhold-install.XXXXXX")
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"${CMAKE:-cmake}" --install "$build" --prefix "$work/staged" --strip >"$work/install.log" || { cat "$work/install.log"; fail "install"; }
mv "$work/staged" "$work/moved"
p=$work/moved

for f in games/grimhold share/grimhold/project.json share/grimhold/scenes/Menu.json share/grimhold/scenes/Game.json \
         share/grimhold/generated/manifest.json share/applications/org.grimhold.grimhold.desktop share/doc/grimhold/copyright \
         share/doc/grimhold/changelog.gz \
         share/doc/grimhold/third-party/libsdl2-2.0-0 share/man/man6/grimhold.6.gz share/metainfo/org.grimhold.grimhold.metainfo.xml; do
  [ -f "$p/$f" ] || fail "$f is not installed"
done
for s in 16 32 48 64 128 256; do
  [ -f "$p/share/icons/hicolor/${s}x${s}/apps/grimhold.png" ] || fail "no ${s}x${s} icon"
done
[ -x "$p/games/grimhold" ] || fail "games/grimhold is not executable"
[ ! -e "$p/share/grimhold/scenes/tests" ] || fail "the tests' scenes are installed"
# Outside the system's prefixes games/ is on nobody's PATH: the entry names the installed game itself.
grep -qxF "Exec=$work/staged/games/grimhold" "$p/share/applications/org.grimhold.grimhold.desktop" \
  || fail "the desktop entry does not start the installed game: $(grep Exec "$p/share/applications/org.grimhold.grimhold.desktop")"
grep -qx 'Icon=grimhold' "$p/share/applications/org.grimhold.grimhold.desktop" || fail "the desktop entry has no icon"
desktop-file-validate "$p/share/applications/org.grimhold.grimhold.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net --pedantic "$p/share/metainfo/org.grimhold.grimhold.metainfo.xml" >"$work/appstream.log" 2>&1 \
  || { cat "$work/appstream.log"; fail "appstreamcli validate"; }

# A sanitizer build's executable names its source files in the sanitizers' own records (globals,
# type checks), which no prefix map reaches; the shipped build has none, so only there is it checked.
exclude=()
case "$sanitized" in ON|1|TRUE|YES) exclude=(--exclude=grimhold) ;; esac
leaks=$(grep -rlF "${exclude[@]}" -e "$source" -e "$build" "$p" || true)
[ -z "$leaks" ] || fail "build-tree paths in: $leaks"

# Run as a player would: from an unrelated folder, with a read-only install and
# the data directory left to its XDG default.
find "$p" | sort >"$work/before"
chmod -R a-w "$p"
mkdir "$work/cwd"
rc=0
(cd "$work/cwd" && env HOME="$work/home" XDG_DATA_HOME="$work/xdg" "$p/games/grimhold" --headless --frames 60) \
  >"$work/run.log" 2>&1 || rc=$?
[ "$rc" -eq 0 ] || { cat "$work/run.log"; fail "the installed game exited with $rc"; }
grep -qF "Assets from the installed game: $p/share/grimhold" "$work/run.log" || { cat "$work/run.log"; fail "the installed game did not use its own assets"; }
[ -f "$work/xdg/grimhold/preferences.json" ] || fail "no preferences in the XDG data directory"
chmod -R u+w "$p"
find "$p" | sort >"$work/after"
diff "$work/before" "$work/after" >/dev/null || fail "the game wrote under its prefix: $(diff "$work/before" "$work/after")"
[ -z "$(ls -A "$work/cwd")" ] || fail "the game wrote into its working folder"
echo "installed game ran from $p"
