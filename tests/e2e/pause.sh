#!/usr/bin/env bash
# A hidden window pauses the game: with a short time limit, the game does not run it out while its window is
# away, says so, and plays the rest of it once the window is back (and still takes a key).
source "$(dirname "$0")/lib/common.bash"
start_display
start_game --data-dir "$E2E_OUT/data" --window 540x960 --level 2 --seconds 8
xdotool windowunmap "$WINDOW"
wait_log "Paused: window hidden"
# Real time passes while hidden (pacing, not waiting for a result): more than the whole time limit.
sleep 10
kill -0 "$GAME_PID" 2>/dev/null || fail "the game ran its time out while its window was hidden"
xdotool windowmap "$WINDOW"
# With no window manager nobody hands the focus back; a player clicks the window, this gives it the focus.
retry "xdotool windowfocus $WINDOW" "log_has Resumed" "the game to resume once its window is back"
retry "press Up" "log_has 'Entity Player-Marshmallow moved from (1, 2) to (1, 1)'" "a key after the resume"
# Then the rest of the time limit runs out by itself.
E2E_ALLOW_EXIT=1 wait_for "the game to end at its time limit" bash -c "! kill -0 $GAME_PID 2>/dev/null"
wait "$GAME_PID" || fail "the game exited with an error"
GAME_PID=""
log "ok"
