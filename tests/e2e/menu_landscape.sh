#!/usr/bin/env bash
# The menu in small landscape windows, driven by the mouse: PLAY, grown to the HUD's landscape size, takes a real
# click where it is drawn and opens the level select.
source "$(dirname "$0")/lib/common.bash"
start_display
shown() { [ "$(grep -c "Panel shown: $1" "$E2E_OUT/game.log")" -ge "$2" ]; }
# size, PLAY's middle: the 1920x1080 layout's (0, -20) from the middle, at the HUD's scale min(w/1920, h/1080).
for spot in "960x540 480 280" "640x360 320 187"; do
  set -- $spot
  start_game --data-dir "$E2E_OUT/data-$1" --window "$1"
  wait_log "Scene loaded: Menu"
  retry "click_at $2 $3" "shown Panel-Levels 1" "PLAY at $1"
  screenshot "$E2E_OUT/levels-$1.png"
  stop_game
done
log "ok"
