#!/usr/bin/env bash
# The real game in a real window: it opens, draws something, and closes cleanly when the window is closed; small
# phone-sized windows of either orientation open at the size asked for (the minimum size turns with the window).
source "$(dirname "$0")/lib/common.bash"
start_display
data="$E2E_OUT/data"
start_game --data-dir "$data"
wait_for "a frame to be presented" screenshot "$E2E_OUT/first.png"
stop_game
window_size() { xdotool getwindowgeometry "$WINDOW" | awk '/Geometry:/ { print $2 }'; }
for size in 800x480 640x360 360x640; do
  start_game --data-dir "$data" --window "$size"
  wait_for "a frame at $size" screenshot "$E2E_OUT/first-$size.png"
  got=$(window_size)
  [ "$got" = "$size" ] || fail "asked for a $size window, got $got"
  stop_game
done
log "ok"
