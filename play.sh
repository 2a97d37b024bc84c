#!/usr/bin/env bash
# Installs what is missing, builds and starts Squish. Extra arguments go to the game.
# The game is built in build-play/ (release, no tests), so it never disturbs the test builds of ./test.sh.
# ./play.sh --web [--lan] builds the browser version into build-web/ and serves it on http://127.0.0.1:8080/
# (--lan: on every address of this machine, so a phone on the same network can open it).
set -euo pipefail
cd "$(dirname "$0")"
if [ "${1:-}" = "--web" ]; then
  shift
  bind=127.0.0.1
  port=${SQUISH_WEB_PORT:-8080}
  [ "${1:-}" = "--lan" ] && bind=0.0.0.0
  scripts/build-web.sh
  echo "Squish in the browser: http://127.0.0.1:$port/"
  if [ "$bind" = 0.0.0.0 ]; then
    for ip in $(hostname -I 2>/dev/null); do
      case "$ip" in *:*) ;; *) echo "  on the local network: http://$ip:$port/ (plain HTTP: plays, but no offline install)";; esac
    done
  fi
  echo "Ctrl+C stops the server."
  exec python3 -m http.server "$port" --bind "$bind" --directory build-web
fi
scripts/deps.sh
scripts/build.sh build-play -DCMAKE_BUILD_TYPE=Release -DSQUISH_TESTS=OFF
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  # A demo, not a game: it plays the stored solutions into a throw-away data folder, so the player's own
  # progress and tutorial are untouched.
  data=$(mktemp -d "${TMPDIR:-/tmp}/squish-demo.XXXXXX")
  frames=build-play/frames
  rm -rf "$frames"
  echo "No display found: a 30 s demo runs offscreen (its progress is kept in $data, not yours)."
  status=0
  build-play/squish --headless --autoplay --seconds 30 --data-dir "$data" --frames "$frames" "$@" || status=$?
  rm -rf "$data"
  echo "Demo frames (PNG) are in $PWD/$frames/; to play in a window, run ./play.sh where a display is set (DISPLAY)."
  exit $status
fi
exec build-play/squish "$@"
