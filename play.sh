#!/usr/bin/env bash
# Installs what is missing, builds and starts Squish. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
scripts/build.sh build -DCMAKE_BUILD_TYPE=Release -DSQUISH_TESTS=OFF
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: running headless offscreen, writing PNG frames to build/frames/."
  exec build/squish --headless --autoplay --seconds 30 --frames build/frames "$@"
fi
exec build/squish "$@"
