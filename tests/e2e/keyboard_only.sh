#!/usr/bin/env bash
# The whole game with the keyboard alone, in the real window: Tab moves a visible focus, Return presses (never a
# button a panel has covered), Escape goes back. From the menu to level 1 (won with the arrow keys after the tutorial), Escape from the completed
# card to the menu, level 2 from the level select, Escape from play straight to the menu with progress kept,
# then the settings opened, a switch turned, and closed.
source "$(dirname "$0")/lib/common.bash"
start_display
data="$E2E_OUT/data"

focus_on() { tail -n 1 <(grep "^Focus: " "$E2E_OUT/game.log") | grep -qxF "Focus: $1"; }
# tab_to NAME: Tab until the focus is on NAME (it cycles, so it gets there).
tab_to() { retry "press Tab" "focus_on '$1'" "Tab to reach $1"; }
menus() { log_count "Scene loaded: Menu"; }

start_game --data-dir "$data" --window 540x960
wait_log "Scene loaded: Menu"
screenshot "$E2E_OUT/menu.png"
tab_to Button-Play
screenshot "$E2E_OUT/menu-focused.png"
# The focus is drawn: the frame around the play button changes (the button itself is the same).
/usr/bin/convert "$E2E_OUT/menu.png" -crop 330x140+105+480 +repage "$E2E_OUT/play-before.png"
/usr/bin/convert "$E2E_OUT/menu-focused.png" -crop 330x140+105+480 +repage "$E2E_OUT/play-focused.png"
diff=$(/usr/bin/compare -metric AE -fuzz 5% "$E2E_OUT/play-before.png" "$E2E_OUT/play-focused.png" null: 2>&1 || true)
[ "${diff%%.*}" -ge 500 ] 2>/dev/null || fail "the focused play button does not look focused ($diff pixels changed)"

press Return
wait_log "Panel shown: Panel-Levels"
# Return again: the play button now lies under the level select, so the key brings the focus into the panel
# instead of pressing PLAY a second time.
f=$(log_count "Focus: ")
press Return
wait_for "the focus inside the level select" bash -c "[ \$(grep -c '^Focus: ' '$E2E_OUT/game.log') -gt $f ]"
focus_on Button-Play && fail "Return pressed the play button under the level select"
[ "$(log_count "Panel shown: Panel-Levels")" -eq 1 ] || fail "PLAY was pressed again under the level select"
tab_to Level-1
press Return
wait_log "Level 1 started"

# The tutorial plays its demonstration, then the arrows are the player's.
wait_for "the tutorial's demonstration move" player_moved "(1, 1)" "(2, 1)"
retry "press Right" "player_moved '(2, 1)' '(3, 1)'" "the right key to push the obstacle"
wait_log "Panel shown: Panel-LevelCompleted"
n=$(menus)
retry "press Escape" "[ \$(log_count 'Scene loaded: Menu') -gt $n ]" "Escape on the completed card to go to the menu"

# Level 2 is open now: the third control in the level select.
tab_to Button-Play
press Return
wait_for "the level select again" bash -c "[ \$(grep -c 'Panel shown: Panel-Levels' '$E2E_OUT/game.log') -ge 2 ]"
tab_to Level-2
press Return
wait_log "Level 2 started"
retry "press Up" "player_moved '(1, 2)' '(1, 1)'" "the up key in level 2"
n=$(menus)
# The scene's fade-in takes input for a moment, as it takes clicks.
retry "press Escape" "[ \$(log_count 'Scene loaded: Menu') -gt $n ]" "Escape in play to go to the menu"
log_has "Back: Button-Menu" || fail "Escape in play did not take the menu button"

# Settings: open, turn the music off, close.
tab_to Button-Settings
press Return
wait_log "Panel shown: Panel-Settings"
tab_to Toggle-Music
press Return
press Escape
wait_log "Back: Button-SettingsClose"
stop_game

"$E2E_BUILD/squish" --progress --data-dir "$data" >"$E2E_OUT/progress.txt" 2>&1 || fail "--progress failed"
grep -qx "reached 2" "$E2E_OUT/progress.txt" || fail "progress was not kept: $(cat "$E2E_OUT/progress.txt")"
store=$(find "$data" -name prefs.db | head -n 1)
settings=$(sqlite3 "$store" "select value from prefs where key = 'settings.json'")
case $settings in *'"music":false'*) ;;
  *) fail "the music switch was not turned off by Return: $settings" ;; esac
log "ok"
