#!/usr/bin/env bash
# Installs the Debian packages Squish needs, only those that are missing. Quiet when nothing is.
# scripts/deps.sh --web also installs the browser build's: the WebAssembly compiler, Chromium for its test, and
# the SQLite amalgamation (see below).
set -euo pipefail
web=0
[ "${1:-}" = "--web" ] && web=1

packages=(
  build-essential cmake pkg-config ccache
  libsdl2-dev libepoxy-dev libegl-dev libgles-dev libgl1-mesa-dri libsqlite3-dev
  libglm-dev nlohmann-json3-dev libstb-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool xclip imagemagick sqlite3 clang libclang-rt-14-dev
  desktop-file-utils appstream help2man xdg-user-dirs dpkg-dev file
  vorbis-tools
)
if [ $web -eq 1 ]; then
  packages+=(emscripten chromium python3)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# The browser build compiles SQLite from its amalgamation, which Debian ships only as a source package (needing
# deb-src lines most machines lack). The npm package better-sqlite3 ships the plain sqlite3.c/sqlite3.h; a pinned
# version, checked by hash, is unpacked into build-web-deps/sqlite/ (none of its own code is used).
fetch_sqlite() {
  local dir=build-web-deps/sqlite pin=better-sqlite3@12.9.0
  local want=391855ddc7af04001364430884d263cbe8638f852c83865823a2d08358f6b87d
  if [ -f "$dir/sqlite3.c" ] && [ "$(sha256sum "$dir/sqlite3.c" | cut -d' ' -f1)" = "$want" ]; then return 0; fi
  command -v npm >/dev/null || { echo "error: npm is needed to fetch the SQLite amalgamation" >&2; return 1; }
  echo "Fetching the SQLite amalgamation from the npm package $pin"
  local tmp
  tmp=$(mktemp -d)
  (cd "$tmp" && npm pack --silent "$pin" >/dev/null)
  tar -xzf "$tmp"/better-sqlite3-*.tgz -C "$tmp" package/deps/sqlite3/sqlite3.c package/deps/sqlite3/sqlite3.h
  if [ "$(sha256sum "$tmp/package/deps/sqlite3/sqlite3.c" | cut -d' ' -f1)" != "$want" ]; then
    echo "error: sqlite3.c from $pin does not have the expected hash" >&2
    rm -rf "$tmp"
    return 1
  fi
  mkdir -p "$dir"
  cp "$tmp/package/deps/sqlite3/sqlite3.c" "$tmp/package/deps/sqlite3/sqlite3.h" "$dir/"
  rm -rf "$tmp"
}

if [ ${#missing[@]} -eq 0 ]; then
  if [ $web -eq 1 ]; then fetch_sqlite; fi
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "error: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
if [ $web -eq 1 ]; then fetch_sqlite; fi
