#!/usr/bin/env bash
# The daily puzzle is the same in the browser: the generator and solver built for WebAssembly (emscripten's
# libc++, 32-bit) and run in node print the same boards, pars, solutions and counted work as the native build
# for a list of dates (the golden dates of the core tests among them). usage: daily_same.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: daily_same.sh BUILD_DIR}
root=$(cd "$(dirname "$0")/../.." && pwd)
out="$build/web-daily"
mkdir -p "$out/include"
command -v em++ >/dev/null || { echo "daily_same: em++ is not installed (scripts/deps.sh --web)" >&2; exit 1; }
command -v node >/dev/null || { echo "daily_same: node is not installed (scripts/deps.sh --web)" >&2; exit 1; }
[ -x "$build/daily-check" ] || { echo "daily_same: $build/daily-check is not built" >&2; exit 1; }
# Debian's emscripten finds its JavaScript tools through NODE_PATH; node's own fetch gets in the way.
export NODE_PATH=/usr/share/nodejs NODE_OPTIONS="--no-experimental-fetch" EM_FROZEN_CACHE=1
# The header-only libraries from the system's include folder, without its C library.
for lib in glm nlohmann; do ln -sfn "/usr/include/$lib" "$out/include/$lib"; done
cd "$root"
sources=(src/core/daily/*.cpp src/core/solver/*.cpp src/core/rules/*.cpp src/core/level/board_text.cpp
         src/core/level/level.cpp tests/web/daily_check.cpp)
em++ -std=c++20 -O2 -fwasm-exceptions -Wno-deprecated-experimental-coroutine -I src -isystem "$out/include" \
  -isystem src/platform/web/include "${sources[@]}" -o "$out/daily-check.js"
dates=(2026-03-02 2026-03-08 2027-12-31 2028-02-29 2026-12-21 2026-12-22 2026-12-23 2026-12-24 2026-12-25
       2026-12-26 2026-12-27 2000-01-01 2024-02-29 9999-12-31)
"$build/daily-check" "${dates[@]}" >"$out/native.txt"
node "$out/daily-check.js" "${dates[@]}" >"$out/wasm.txt"
if ! diff -u "$out/native.txt" "$out/wasm.txt"; then
  echo "daily_same: the browser build makes other daily puzzles than the native one (above)" >&2
  exit 1
fi
echo "daily_same: ${#dates[@]} dates, the same boards, pars, solutions and counts natively and in WebAssembly"
