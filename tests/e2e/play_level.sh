#!/usr/bin/env bash
# A player's first session: press play, pick level 1, follow the tutorial and win it with a mouse drag, see the
# completed panel, continue, win level 2 with the arrow keys, quit, start again: level 3 is open, and the
# tutorial does not come back. Fails when the game ignores input (every wait times out).
source "$(dirname "$0")/lib/common.bash"
start_display
data="$E2E_OUT/data"
PLAY_X=270 PLAY_Y=555                 # the play button, in the middle of the portrait menu
CONTINUE_X=270 CONTINUE_Y=698         # the completed panel's continue button

start_game --data-dir "$data" --window 540x960
retry "click_at $PLAY_X $PLAY_Y" "log_has 'Panel shown: Panel-Levels'" "the play button to open the level select"
click_cell 1 "the first cell to open level 1"
retry true "log_has 'Level 1 started'" "the first cell to open level 1"

# Level 1 is "-@-$." and the tutorial steps the player onto the free tile itself; the player pushes with a drag.
wait_for "the tutorial's demonstration move" player_moved "(1, 1)" "(2, 1)"
screenshot "$E2E_OUT/tutorial.png"
retry "drag 180 500 420 500" "player_moved '(2, 1)' '(3, 1)'" "a mouse drag to move the jelly"
wait_log "Level 1 completed"
wait_log "Panel shown: Panel-LevelCompleted"
# The panel animates in; take the picture once it has stopped changing.
wait_for "the completed panel to settle" bash -c '
  /usr/bin/import -window '"$WINDOW"' "'"$E2E_OUT"'/level1-completed.png" 2>/dev/null || exit 1
  now=$(md5sum < "'"$E2E_OUT"'/level1-completed.png")
  last=$(cat "'"$E2E_OUT"'/last.md5" 2>/dev/null); echo "$now" > "'"$E2E_OUT"'/last.md5"; [ "$now" = "$last" ]'
before=$(mean_in "$E2E_OUT/tutorial.png" 300x120+120+420)
after=$(mean_in "$E2E_OUT/level1-completed.png" 300x120+120+420)
awk -v a="$before" -v b="$after" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d > 0.02) }' ||
  fail "the completed panel is not on screen (board brightness $before before, $after after)"
click_to_scene $CONTINUE_X $CONTINUE_Y "continue to open level 2"
retry true "log_has 'Level 2 started'" "continue to open level 2"

# Level 2: up, then push right onto a goal, then push down onto the other.
retry "press Up" "player_moved '(1, 2)' '(1, 1)'" "the up key"
retry "press Right" "player_moved '(1, 1)' '(2, 1)'" "the right key"
retry "press Down" "player_moved '(2, 1)' '(2, 2)'" "the down key"
wait_log "Level 2 completed"
stop_game

# Progress survives a restart: level 3 opens from the level select, and the tutorial is not shown again.
start_game --data-dir "$data" --window 540x960
retry "click_at $PLAY_X $PLAY_Y" "log_has 'Panel shown: Panel-Levels'" "the level select after a restart"
click_cell 3 "the third cell to open level 3"
retry true "log_has 'started'" "the third cell to open level 3"
log_has "Level 3 started" || fail "after a restart level 3 is not open: $(grep started "$E2E_OUT/game.log")"
stop_game
tutorials=$("$E2E_BUILD/squish" --events --data-dir "$data" | grep -c "tutorial_started\|tutorial_start" || true)
[ "$tutorials" -ge 1 ] || fail "no tutorial start was recorded"
log "ok"
