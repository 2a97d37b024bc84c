#!/usr/bin/env bash
# The menu in small landscape windows, driven by the mouse: PLAY, grown to the HUD's landscape size, takes a real
# click where it is drawn and opens the level select; the panels, grown to the window's height, take their
# clicks where they are drawn too: the level select's cross, the skins screen's UNLOCK (too few coins: the
# message box) and the box's OK (the skins screen again).
source "$(dirname "$0")/lib/common.bash"
start_display
shown() { [ "$(grep -c "Panel shown: $1" "$E2E_OUT/game.log")" -ge "$2" ]; }
# The places as drawn at 960x540; the other 16:9 sizes are the same picture scaled.
PLAY="480 280" LEVELS_CLOSE="609 55" SKINS="115 455" UNLOCK="418 450" OK="480 375"
for size in 960x540 640x360; do
  w=${size%x*}
  at() { set -- $1; echo $(( $1 * w / 960 )) $(( $2 * w / 960 )); }
  start_game --data-dir "$E2E_OUT/data-$size" --window "$size"
  wait_log "Scene loaded: Menu"
  retry "click_at $(at "$PLAY")" "shown Panel-Levels 1" "PLAY at $size"
  screenshot "$E2E_OUT/levels-$size.png"
  # The skins button takes a click only once the level select has gone.
  retry "click_at $(at "$LEVELS_CLOSE"); click_at $(at "$SKINS")" "shown Panel-Skins 1" \
    "the level select's cross, then the skins button, at $size"
  retry "click_at $(at "$UNLOCK")" "shown Panel-Message 1" "UNLOCK at $size"
  screenshot "$E2E_OUT/message-$size.png"
  retry "click_at $(at "$OK")" "shown Panel-Skins 2" "the message's OK at $size"
  stop_game
done
log "ok"
