#!/usr/bin/env bash
# The skins screen's refusal as a player meets it: with too few coins the unlock button opens the message box;
# a click on OK closes it and brings the skins screen back, a second refusal closes with the box's cross, and
# the menu beneath still answers. Pictures of the box open and closed go into the output folder.
source "$(dirname "$0")/lib/common.bash"
start_display
SKINS_X=135 SKINS_Y=815 UNLOCK_X=162 UNLOCK_Y=800 SKINS_CLOSE_X=470 SKINS_CLOSE_Y=135
OK_X=270 OK_Y=570 BOX_CLOSE_X=450 BOX_CLOSE_Y=285 PLAY_X=270 PLAY_Y=555
shown() { [ "$(log_count "Panel shown: $1")" -ge "$2" ]; }
settle() {  # waits until two screenshots in a row are the same
  rm -f "$E2E_OUT/last.md5"
  wait_for "the screen to settle" bash -c '
    /usr/bin/import -window '"$WINDOW"' "'"$E2E_OUT"'/settle.png" 2>/dev/null || exit 1
    now=$(md5sum < "'"$E2E_OUT"'/settle.png")
    last=$(cat "'"$E2E_OUT"'/last.md5" 2>/dev/null); echo "$now" > "'"$E2E_OUT"'/last.md5"; [ "$now" = "$last" ]'
  cp "$E2E_OUT/settle.png" "$1"
}

start_game --data-dir "$E2E_OUT/data" --window 540x960   # a new player: 10 coins, a skin costs more
retry "click_at $SKINS_X $SKINS_Y" "shown Panel-Skins 1" "the skins screen"
settle "$E2E_OUT/skins.png"
retry "click_at $UNLOCK_X $UNLOCK_Y" "shown Panel-Message 1" "the refusal message"
settle "$E2E_OUT/skins-message.png"
retry "click_at $OK_X $OK_Y" "shown Panel-Skins 2" "OK to close the message and bring the skins screen back"
settle "$E2E_OUT/skins-message-closed.png"

retry "click_at $UNLOCK_X $UNLOCK_Y" "shown Panel-Message 2" "the refusal message again"
retry "click_at $BOX_CLOSE_X $BOX_CLOSE_Y" "shown Panel-Skins 3" "the cross to close the message"
settle "$E2E_OUT/skins-again.png"
retry "click_at $SKINS_CLOSE_X $SKINS_CLOSE_Y" true "the skins screen to close"
retry "click_at $PLAY_X $PLAY_Y" "shown Panel-Levels 1" "the menu's play button after the messages"
stop_game
log "ok"
