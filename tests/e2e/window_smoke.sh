#!/usr/bin/env bash
# The real game in a real window: it opens, draws something, and closes cleanly when the window is closed.
source "$(dirname "$0")/lib/common.bash"
start_display
data="$E2E_OUT/data"
start_game --data-dir "$data"
wait_for "a frame to be presented" screenshot "$E2E_OUT/first.png"
stop_game
log "ok"
