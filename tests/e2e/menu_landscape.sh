#!/usr/bin/env bash
# The menu in small landscape windows, driven by the mouse: PLAY, grown to the HUD's landscape size, takes a real
# click where it is drawn and opens the level select; the panels, grown to the window's height, take their
# clicks where they are drawn too: the level select's cross, the skins screen's UNLOCK (too few coins: the
# message box) and the box's OK (the skins screen again).
source "$(dirname "$0")/lib/common.bash"
start_display
shown() { [ "$(grep -c "Panel shown: $1" "$E2E_OUT/game.log")" -ge "$2" ]; }
# Each click goes where the game says it drew the button, once the screen has settled.
for size in 960x540 640x360; do
  start_game --data-dir "$E2E_OUT/data-$size" --window "$size"
  wait_log "Scene loaded: Menu"
  wait_for "the menu's buttons at $size" place_of Button-Play
  retry "click_on Button-Play" "shown Panel-Levels 1" "PLAY at $size"
  wait_for "the level select's cross at $size" place_of Button-LevelsClose
  screenshot "$E2E_OUT/levels-$size.png"
  # The skins button takes a click only once the level select has gone.
  retry "click_on Button-LevelsClose; click_on Button-Skins" "shown Panel-Skins 1" \
    "the level select's cross, then the skins button, at $size"
  wait_for "the skins screen's UNLOCK at $size" place_of ButtonUnlock
  retry "click_on ButtonUnlock" "shown Panel-Message 1" "UNLOCK at $size"
  wait_for "the message's OK at $size" place_of ButtonOk
  screenshot "$E2E_OUT/message-$size.png"
  retry "click_on ButtonOk" "shown Panel-Skins 2" "the message's OK at $size"
  stop_game
done
log "ok"
