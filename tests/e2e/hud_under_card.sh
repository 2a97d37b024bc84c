#!/usr/bin/env bash
# The HUD stays in sight under the level-completed card but answers nothing: after a win, real clicks where
# the HUD's retry, hint and menu buttons show neither restart the level, ask for a hint nor leave for the menu;
# the card's continue, clicked after them, still leads on. Input is handled in order, so by the time the next
# level starts the earlier clicks have been handled.
source "$(dirname "$0")/lib/common.bash"
start_display
RETRY_X=133 RETRY_Y=82 HINT_X=270 HINT_Y=870 MENU_X=407 MENU_Y=82 CONTINUE_X=270 CONTINUE_Y=698

start_game --data-dir "$E2E_OUT/data" --window 540x960 --level 3
wait_log "Level 3 started"
wait_log "At rest"
n=0
for k in Right Up Left Left Left; do   # level 3's stored solution, ruLLL
  n=$((n + 1))
  retry "press $k" "[ \$(log_count 'Entity Player') -ge $n ]" "step $n"
done
wait_log "Panel shown: Panel-LevelCompleted"
wait_log "At rest"
screenshot "$E2E_OUT/card.png"
for spot in "$RETRY_X $RETRY_Y" "$HINT_X $HINT_Y" "$MENU_X $MENU_Y"; do click_at $spot; done
click_to_scene $CONTINUE_X $CONTINUE_Y "continue to level 4"
retry true "log_has 'Level 4 started'" "continue to level 4"
[ "$(log_count 'Level 3 started')" -eq 1 ] || fail "a click on the HUD's retry under the card restarted the level"
[ "$(log_count 'Scene loaded: Menu')" -eq 0 ] || fail "a click on the HUD's menu under the card left for the menu"
if log_has "Hint: " || log_has "A hint costs"; then fail "a click on the HUD's hint under the card asked for a hint"; fi
stop_game
log "ok"
