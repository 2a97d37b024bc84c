#!/usr/bin/env bash
# The loop of the game with its economy, as a player meets it: win level 1 (through the tutorial) and collect
# the reward, win level 2, win level 3 and double its reward with a rewarded video, go back to the menu and replay level 2
# from the level select, earn coins with a video on the skins screen, buy a skin and see the board's colours
# change; after a restart the tutorial does not come back. Coins are checked in the store after each step.
source "$(dirname "$0")/lib/common.bash"
start_display
data="$E2E_OUT/data"
levels="$E2E_ROOT/assets/levels/levels.json"
PLAY_X=270 PLAY_Y=555
CONTINUE_X=270 CONTINUE_Y=698 DOUBLE_X=269 DOUBLE_Y=613
HUD_MENU_X=407 HUD_MENU_Y=82
SKINS_X=135 SKINS_Y=815 FREE_COINS_X=377 FREE_COINS_Y=800 UNLOCK_X=162 UNLOCK_Y=800 CLOSE_X=470 CLOSE_Y=135

settle() {  # waits until two screenshots in a row are the same
  rm -f "$E2E_OUT/last.md5"
  wait_for "the screen to settle" bash -c '
    /usr/bin/import -window '"$WINDOW"' "'"$E2E_OUT"'/settle.png" 2>/dev/null || exit 1
    now=$(md5sum < "'"$E2E_OUT"'/settle.png")
    last=$(cat "'"$E2E_OUT"'/last.md5" 2>/dev/null); echo "$now" > "'"$E2E_OUT"'/last.md5"; [ "$now" = "$last" ]'
  cp "$E2E_OUT/settle.png" "$1"
}

[ "$(field 0 rewardType None)" = "Coins" ] || fail "level 1 must reward coins for this test"
[ "$(field 1 rewardType None)" = "Coins" ] || fail "level 2 must reward coins for this test"
[ "$(field 2 rewardType None)" = "Coins" ] && [ "$(field 2 doubleValue False)" = "True" ] ||
  fail "level 3 must reward coins with the double button for this test"
R1=$(field 0 rewardData 0)
R2=$(field 1 rewardData 0)
R3=$(field 2 rewardData 0)

start_game --data-dir "$data" --window 540x960
retry "click_at $PLAY_X $PLAY_Y" "log_has 'Panel shown: Panel-Levels'" "the level select"
click_cell 1 "level 1"
retry true "log_has 'Level 1 started'" "level 1"
wait_for "the tutorial's demonstration" player_moved "(1, 1)" "(2, 1)"
retry "drag 180 500 420 500" "player_moved '(2, 1)' '(3, 1)'" "a drag to win level 1"
wait_log "Panel shown: Panel-LevelCompleted"
settle "$E2E_OUT/level1-completed.png"
coins_are 10 || fail "coins were paid before leaving the completed screen: $(coins)"
click_to_scene $CONTINUE_X $CONTINUE_Y "continue to level 2"
retry true "log_has 'Level 2 started'" "continue to level 2"
wait_for "the level 1 reward of $R1 in the store" coins_are $((10 + R1))
settle "$E2E_OUT/level2-before.png"

play_solution 1
wait_log "Level 2 completed"
wait_log "Panel shown: Panel-LevelCompleted"
settle "$E2E_OUT/level2-completed.png"
click_to_scene $CONTINUE_X $CONTINUE_Y "continue to level 3"
retry true "log_has 'Level 3 started'" "continue to level 3"
wait_for "the level 2 reward of $R2 in the store" coins_are $((10 + R1 + R2))

play_solution 2
wait_log "Level 3 completed"
wait_for "the completed panel again" bash -c "[ \$(grep -c 'Panel shown: Panel-LevelCompleted' '$E2E_OUT/game.log') -ge 3 ]"
settle "$E2E_OUT/level3-completed.png"
RETRY_POLL=12 retry "click_at $DOUBLE_X $DOUBLE_Y" "log_has 'RVAdRewardedEvent'" "the double button's video to be watched"
wait_log "OnRVAdClosedEvent"
settle "$E2E_OUT/level3-doubled.png"
click_to_scene $CONTINUE_X $CONTINUE_Y "continue to level 4"
retry true "log_has 'Level 4 started'" "continue to level 4"
wait_for "the doubled reward of $((10 * R3)) in the store" coins_are $((10 + R1 + R2 + 10 * R3))

# Back to the menu and level 2 again from the level select.
click_to_scene $HUD_MENU_X $HUD_MENU_Y "the menu"
retry true "[ \$(grep -c 'Scene loaded: Menu' '$E2E_OUT/game.log') -ge 2 ]" "the menu"
retry "click_at $PLAY_X $PLAY_Y" "[ \$(grep -c 'Panel shown: Panel-Levels' '$E2E_OUT/game.log') -ge 2 ]" "the level select again"
click_cell 2 "level 2 again"
retry true "[ \$(grep -c 'Level 2 started' '$E2E_OUT/game.log') -ge 2 ]" "level 2 again"
settle "$E2E_OUT/level2-again.png"

# The skins screen: a coin video, then a random tile skin for coins.
click_to_scene $HUD_MENU_X $HUD_MENU_Y "the menu again"
retry true "[ \$(grep -c 'Scene loaded: Menu' '$E2E_OUT/game.log') -ge 3 ]" "the menu again"
retry "click_at $SKINS_X $SKINS_Y" "log_has 'Panel shown: Panel-Skins'" "the skins screen"
before=$(coins)
RETRY_POLL=12 retry "click_at $FREE_COINS_X $FREE_COINS_Y" "[ \$(grep -c 'RVAdRewardedEvent' '$E2E_OUT/game.log') -ge 2 ]" "the coin video"
wait_for "the coin video's reward in the store" bash -c "[ \$('$E2E_BUILD/squish' --progress --data-dir '$data' | awk '\$1 == \"coins\" { print \$2 }') -gt $before ]"
wait_for "the coin video to close" bash -c "[ \$(grep -c 'OnRVAdClosedEvent' '$E2E_OUT/game.log') -ge 2 ]"
settle "$E2E_OUT/skins-before.png"
rich=$(coins)
retry "click_at $UNLOCK_X $UNLOCK_Y" "[ \$('$E2E_BUILD/squish' --progress --data-dir '$data' | awk '\$1 == \"coins\" { print \$2 }') -lt $rich ]" "a skin to be bought"
settle "$E2E_OUT/skins-bought.png"
retry "click_at $CLOSE_X $CLOSE_Y" "true" "the skins screen to close"
retry "click_at $PLAY_X $PLAY_Y" "[ \$(grep -c 'Panel shown: Panel-Levels' '$E2E_OUT/game.log') -ge 3 ]" "the level select with the new skin"
click_cell 2 "level 2 with the new skin"
retry true "[ \$(grep -c 'Level 2 started' '$E2E_OUT/game.log') -ge 3 ]" "level 2 with the new skin"
settle "$E2E_OUT/level2-new-skin.png"
# The board's colours: the mean colour of the board area must move between the two pictures of level 2.
old=$(/usr/bin/convert "$E2E_OUT/level2-again.png" -crop 440x360+50+300 -resize 1x1! -format '%[fx:r] %[fx:g] %[fx:b]' info:)
new=$(/usr/bin/convert "$E2E_OUT/level2-new-skin.png" -crop 440x360+50+300 -resize 1x1! -format '%[fx:r] %[fx:g] %[fx:b]' info:)
echo "$old $new" | awk '{ d = ($1-$4)^2 + ($2-$5)^2 + ($3-$6)^2; exit !(d > 0.0004) }' ||
  fail "the bought skin did not change the board's colours (mean colour $old before, $new after)"
stop_game

# After a restart, level 1 is played again and the tutorial stays finished.
tutorials=$("$E2E_BUILD/squish" --events --data-dir "$data" | grep -c tutorial_started || true)
start_game --data-dir "$data" --window 540x960
retry "click_at $PLAY_X $PLAY_Y" "log_has 'Panel shown: Panel-Levels'" "the level select after a restart"
click_cell 1 "level 1 after a restart"
retry true "log_has 'Level 1 started'" "level 1 after a restart"
retry "press Right" "player_moved '(1, 1)' '(2, 1)'" "the player's own first step (no tutorial holds it back)"
stop_game
again=$("$E2E_BUILD/squish" --events --data-dir "$data" | grep -c tutorial_started || true)
[ "$again" = "$tutorials" ] || fail "the tutorial started again after a restart ($tutorials before, $again after)"
log "ok"
