#!/usr/bin/env bash
# Installs the build into a temporary prefix and builds the Debian package, then starts the game from each
# (headless, a screenshot) with nothing from the source tree to lean on, and validates the desktop entry and
# the metainfo. Usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/squish-install-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
app=com.squish.jellypush

# Starts BIN headless with a data folder of its own, outside the source tree; the picture must be written
# and the log must name the assets folder expected.
run_game() {
  local bin=$1 assets=$2 name=$3
  (cd "$work" && env -u SQUISH_ASSETS SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
    "$bin" --headless --mute --data-dir "$work/data-$name" --screenshot "$work/$name.png") \
    >"$work/$name.out" 2>&1 || { cat "$work/$name.out" >&2; fail "$name: the game exited with an error"; }
  [ -s "$work/$name.png" ] || fail "$name: no screenshot written"
  grep -qF "Assets: $assets" "$work/data-$name/squish.log" ||
    fail "$name: the assets did not come from $assets: $(grep Assets "$work/data-$name/squish.log" || true)"
  "$bin" --version | grep -qx "squish [0-9.]*" || fail "$name: --version"
}

echo "== install into a prefix"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/squish bin/squish-level share/squish/levels/levels.json share/applications/$app.desktop \
         share/metainfo/$app.metainfo.xml share/man/man6/squish.6.gz share/man/man1/squish-level.1.gz; do
  [ -e "$prefix/$f" ] || fail "not installed: $f"
done
for s in 16 24 32 48 64 128 256 512; do
  [ -s "$prefix/share/icons/hicolor/${s}x${s}/apps/$app.png" ] || fail "no ${s}x${s} icon"
done
desktop-file-validate "$prefix/share/applications/$app.desktop" || fail "the desktop entry does not validate"
appstreamcli validate --no-net --explain "$prefix/share/metainfo/$app.metainfo.xml" ||
  fail "the metainfo does not validate"
zcat "$prefix/share/man/man6/squish.6.gz" >"$work/squish.6"
grep -qF -- '\-\-levels' "$work/squish.6" || fail "the manual page lacks the options"
run_game "$prefix/bin/squish" "$prefix/share/squish" prefix
# What a player downloads and keeps: under 4 MiB in a release build (programs stripped and linked whole, every
# sound as Ogg Vorbis).
installed=$(find "$prefix" -type f -printf '%s\n' | awk '{ n += $1 } END { print n }')
echo "installed: $installed bytes"
if grep -qx 'CMAKE_BUILD_TYPE:STRING=Release' "$build/CMakeCache.txt" &&
   grep -qx 'SQUISH_LTO:BOOL=ON' "$build/CMakeCache.txt"; then
  [ "$installed" -lt $((4 * 1024 * 1024)) ] || fail "the installed game takes $installed bytes, over 4 MiB"
fi

echo "== Debian package"
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.out" 2>&1) ||
  { cat "$work/cpack.out" >&2; fail "cpack -G DEB"; }
deb=$(ls "$work"/pkg/*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libsdl2 libsqlite3 libepoxy libstdc++6 libegl1; do
  case "$depends" in *"$lib"*) ;; *) fail "the package does not depend on $lib" ;; esac
done
root=$work/root
dpkg-deb -x "$deb" "$root"
run_game "$root/usr/bin/squish" "$root/usr/share/squish" deb
"$root/usr/bin/squish-level" validate "$root/usr/share/squish/levels/levels.json" >/dev/null ||
  fail "the packaged level tool does not validate the packaged levels"
echo "ok"
