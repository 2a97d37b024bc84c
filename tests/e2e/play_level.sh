#!/usr/bin/env bash
# A player's first session: press play, win level 1 with a key and a mouse drag, see the completed panel,
# quit, start again, and find level 2 current. Fails when the game ignores input (every wait times out).
source "$(dirname "$0")/lib/common.bash"
start_display
data="$E2E_OUT/data"
PLAY_X=270 PLAY_Y=555   # the play button, in the middle of the portrait menu

start_game --data-dir "$data" --window 540x960
retry "click_at $PLAY_X $PLAY_Y" "log_has 'Level 1 started'" "the play button to open level 1"
# Level 1 is "-@$-." : push right twice. Once with the arrow key...
retry "press Right" "log_has 'moved from (1, 1) to (2, 1)'" "the arrow key to move the jelly"
screenshot "$E2E_OUT/level1-after-key.png"
# ...and once with a mouse drag to the right.
retry "drag 180 500 420 500" "log_has 'moved from (2, 1) to (3, 1)'" "a mouse drag to move the jelly"
wait_log "Level 1 completed"
wait_log "Panel shown: Panel-LevelCompleted"
# The panel animates in; take the picture once it has stopped changing.
prev=""
wait_for "the completed panel to settle" bash -c '
  /usr/bin/import -window '"$WINDOW"' "'"$E2E_OUT"'/level1-completed.png" 2>/dev/null || exit 1
  now=$(md5sum < "'"$E2E_OUT"'/level1-completed.png")
  last=$(cat "'"$E2E_OUT"'/last.md5" 2>/dev/null); echo "$now" > "'"$E2E_OUT"'/last.md5"; [ "$now" = "$last" ]'
before=$(mean_in "$E2E_OUT/level1-after-key.png" 300x200+120+380)
after=$(mean_in "$E2E_OUT/level1-completed.png" 300x200+120+380)
awk -v a="$before" -v b="$after" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d > 0.02) }' ||
  fail "the completed panel is not on screen (centre brightness $before before, $after after)"
stop_game

# Progress survives a restart: the play button now opens level 2.
start_game --data-dir "$data" --window 540x960
retry "click_at $PLAY_X $PLAY_Y" "log_has 'started'" "the play button after a restart"
log_has "Level 2 started" || fail "after a restart the current level is not level 2: $(grep started "$E2E_OUT/game.log")"
stop_game
log "ok"
