#!/usr/bin/env bash
# The "no way to win" notice as a player meets it: arrow keys push the obstacle against a wall away from its
# goal, the notice comes up over the board, a click on its UNDO takes the push back in the real window and the
# notice goes; then the player wins the level as usual.
source "$(dirname "$0")/lib/common.bash"
start_display
NOTICE_UNDO_X=335 NOTICE_UNDO_Y=763
levels="$E2E_OUT/room.txt"
# Two copies of one room, so that the second (no tutorial) is played: floor x 0..2, y 0..3 once the walls are cut.
room='#####\n#   #\n# @ #\n# $ #\n# . #\n#####\n'
printf "$room\n$room" > "$levels"
shown() { [ "$(log_count 'No way to win from here')" -ge "$1" ]; }

start_game --data-dir "$E2E_OUT/data" --window 540x960 --levels "$levels" --level 2
wait_log "Level 2 started"
retry "press Left" "player_moved '(1, 1)' '(0, 1)'" "a step left"
retry "press Down" "player_moved '(0, 1)' '(0, 2)'" "a step down"
shown 1 && fail "the notice came up while the level could still be won"
retry "press Right" "log_has 'moved from (1, 2) to (2, 2)'" "the push against the wall"
wait_for "the notice" shown 1
# The notice's pink UNDO button, where the board's light background is otherwise.
undo_drawn() {
  /usr/bin/import -window "$WINDOW" "$E2E_OUT/shot.png" 2>/dev/null || return 1
  [ "$(/usr/bin/convert "$E2E_OUT/shot.png" -crop 70x30+300+748 -resize '1x1!' -format '%[fx:r-g > 0.25]' info:)" = 1 ]
}
wait_for "the notice on screen" undo_drawn
cp "$E2E_OUT/shot.png" "$E2E_OUT/lost.png"
retry "click_at $NOTICE_UNDO_X $NOTICE_UNDO_Y" "log_has 'moved from (2, 2) to (1, 2)'" "the notice's undo to pull the obstacle back"
undo_gone() { /usr/bin/import -window "$WINDOW" "$E2E_OUT/shot.png" 2>/dev/null && ! undo_drawn; }
wait_for "the notice to go" undo_gone
retry "press Up" "player_moved '(0, 2)' '(0, 1)'" "a step up"
retry "press Right" "player_moved '(0, 1)' '(1, 1)'" "a step right"
retry "press Down" "log_has 'Level 2 completed'" "the winning push"
[ "$(log_count 'No way to win from here')" = 1 ] || fail "the notice came up again on the way to the win"
stop_game
log "ok"
