#!/usr/bin/env bash
# The extras in a real window: a few moves on level 2 with the keys, all undone with Backspace, and the board's
# picture back to the start; then a level pasted through the clipboard with Ctrl+V, played and won, and the
# completed card's continue on to the next imported level.
source "$(dirname "$0")/lib/common.bash"
start_display
data="$E2E_OUT/data"
BOARD=540x400+0+220   # the board, between the move counter and the bottom buttons

player_moved() { log_has "Entity Player-Marshmallow moved from $1 to $2"; }
shot_settled() {  # shot_settled FILE: a picture once two in a row are the same
  wait_for "the picture of $1 to settle" bash -c '
    /usr/bin/import -window '"$WINDOW"' "'"$1"'" 2>/dev/null || exit 1
    now=$(md5sum < "'"$1"'"); last=$(cat "'"$1"'.md5" 2>/dev/null); echo "$now" > "'"$1"'.md5"; [ "$now" = "$last" ]'
}

start_game --data-dir "$data" --window 540x960 --level 2
wait_log "Level 2 started"
wait_log "At rest: drawing paused"
shot_settled "$E2E_OUT/start.png"

# Level 2 starts with the player at (1, 2): up, then a push to the right.
retry "press Up" "player_moved '(1, 2)' '(1, 1)'" "the up key"
retry "press Right" "player_moved '(1, 1)' '(2, 1)'" "the right key"
log_has "Entity Obstacle-Marshmallow moved from (2, 1) to (3, 1)" || fail "the right key did not push the obstacle"
# Both undone: the push first (the obstacle comes back with the player), then the walk.
retry "press BackSpace" "player_moved '(2, 1)' '(1, 1)'" "the first undo"
log_has "Entity Obstacle-Marshmallow moved from (3, 1) to (2, 1)" || fail "the undo left the obstacle where it was"
retry "press BackSpace" "player_moved '(1, 1)' '(1, 2)'" "the second undo"
shot_settled "$E2E_OUT/undone.png"
/usr/bin/convert "$E2E_OUT/start.png" -crop "$BOARD" +repage "$E2E_OUT/start-board.png"
/usr/bin/convert "$E2E_OUT/undone.png" -crop "$BOARD" +repage "$E2E_OUT/undone-board.png"
diff=$(/usr/bin/compare -metric AE -fuzz 3% "$E2E_OUT/start-board.png" "$E2E_OUT/undone-board.png" null: 2>&1 || true)
log "board pixels that differ from the start: $diff"
# A highlight may land a pixel apart (the obstacle's tile dip starts from where the tile is): 0.1% of the board.
[ "${diff%%.*}" -le 216 ] 2>/dev/null || fail "after undoing every move the board differs from the start in $diff pixels"

# A level of our own, through the clipboard: one push to the right wins it.
printf '; Pasted\n#####\n#@$.#\n#####\n' | xclip -selection clipboard -i
retry "press ctrl+v" "log_has 'Toast: Imported 1 level'" "Ctrl+V to import the pasted level"
# An imported level starts under its own number in its collection, not the main progression's.
starts() { [ "$(grep -cxF "Level 1 started (collection.imported)" "$E2E_OUT/game.log")" -ge "$1" ]; }
wait_for "the play scene again, on the imported level" starts 1
retry "press Right" "log_has 'Won in 1 moves'" "the right key on the pasted level"
wait_log "Panel shown: Panel-LevelCompleted"
focus_on() { tail -n 1 <(grep "^Focus: " "$E2E_OUT/game.log") | grep -qxF "Focus: $1"; }
retry "press Tab" "focus_on Button-Continue" "Tab to reach the card's continue"
press Return
wait_for "the next imported level" starts 2
[ -s "$data/imported.sok" ] || fail "the imported level was not kept in the data folder"
grep -q "Pasted" "$data/imported.sok" || fail "imported.sok does not hold the pasted level: $(cat "$data/imported.sok")"
stop_game
log "ok"
