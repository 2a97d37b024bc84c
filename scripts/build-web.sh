#!/usr/bin/env bash
# Builds the browser version into build-web/ (a plain static folder): scripts/build-web.sh [cmake options...]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --web
# Debian's emscripten finds its JavaScript tools through NODE_PATH; node's own fetch gets in the way of its
# cache code.
export NODE_PATH=/usr/share/nodejs
export NODE_OPTIONS="${NODE_OPTIONS:-} --no-experimental-fetch"
export EM_FROZEN_CACHE=1
jobs=${SQUISH_JOBS:-$(nproc 2>/dev/null || echo 2)}
emcmake cmake -S . -B build-web -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Release -DSQUISH_TESTS=OFF \
  -DSQUISH_SQLITE_DIR="$PWD/build-web-deps/sqlite" "$@" >/dev/null
status=0
cmake --build build-web -j "$jobs" --target squish >build-web/build.log 2>&1 || status=$?
grep -vE '^\[ *[0-9]+%\]|^(Consolidate|Scanning|Built target)' build-web/build.log || true
[ $status -eq 0 ] || { echo "error: the browser build failed (build-web/build.log)" >&2; exit $status; }
echo "Browser build in $PWD/build-web/"
