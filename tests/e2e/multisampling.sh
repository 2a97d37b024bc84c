#!/usr/bin/env bash
# Multisampling in a real window: the first frame is drawn without it (it would cost the first frame), the
# multisampled buffers come after it and again at a new size, and what the window shows and what F12 saves are
# the same resolved picture.
source "$(dirname "$0")/lib/common.bash"
start_display
export XDG_PICTURES_DIR="$E2E_OUT/pictures"
start_game --data-dir "$E2E_OUT/data" --mute
wait_log "Multisampling: 4 samples at 540x960"
first=$(grep -n "First frame presented" "$E2E_OUT/game.log" | head -n 1 | cut -d: -f1)
made=$(grep -n "Multisampling: 4 samples" "$E2E_OUT/game.log" | head -n 1 | cut -d: -f1)
[ -n "$first" ] && [ "$made" -gt "$first" ] || fail "the multisampled buffers were made before the first frame"
# Straight into the window's buffer where it has the same format (no third buffer), else through a plain one.
wait_log "Multisampling: resolved "

# The window shows the resolved picture and F12 saves the same one.
press F12
wait_for "the F12 picture" test -s "$XDG_PICTURES_DIR/Squish/squish-0001.png"
wait_for "the window's picture" screenshot "$E2E_OUT/window.png"
diff=$(/usr/bin/compare -metric RMSE "$E2E_OUT/window.png" "$XDG_PICTURES_DIR/Squish/squish-0001.png" null: 2>&1 |
       sed -E 's/.*\(([0-9.e-]+)\).*/\1/')
awk -v d="$diff" 'BEGIN { exit !(d < 0.02) }' || fail "the window and its F12 picture differ (RMSE $diff)"

# A new size makes new buffers, and the window's new part is drawn (not left black from the old size).
xdotool windowsize "$WINDOW" 600 800
wait_log "Multisampling: 4 samples at 600x800"
right_drawn() {
  screenshot "$E2E_OUT/resized.png" || return 1
  [ "$(/usr/bin/identify -format '%w' "$E2E_OUT/resized.png")" = 600 ] || return 1
  awk -v m="$(mean_in "$E2E_OUT/resized.png" 100x760+490+20)" 'BEGIN { exit !(m > 0.3) }'
}
wait_for "the resized window drawn to its right edge" right_drawn
grep -q "Multisampling off" "$E2E_OUT/game.log" && fail "multisampling was turned off"
stop_game
log "ok"
