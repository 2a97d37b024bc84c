#!/usr/bin/env bash
# The game killed (kill -9, no chance to flush) right after a win, in the real window, and started again: the
# win is kept (the next level is open and current), its reward is paid exactly once, at the next start, and a
# start after that pays nothing more. Then killed on the completed card after collecting: nothing is paid twice.
source "$(dirname "$0")/lib/common.bash"
start_display
data="$E2E_OUT/data"
value() { "$E2E_BUILD/squish" --progress --data-dir "$data" | awk -v k="$1" '$1 == k { print $2 }'; }
R2=$(field 1 rewardData 0)
[ "$(field 1 rewardType None)" = "Coins" ] || fail "level 2 must reward coins for this test"
kill_game() { kill -9 "$GAME_PID"; wait "$GAME_PID" 2>/dev/null || true; GAME_PID=""; }

start_game --data-dir "$data" --window 540x960 --level 2
wait_log "Level 2 started"
play_solution 1
wait_log "Win stored: level 2"
kill_game
[ "$(value reached)" = 3 ] || fail "the win was lost: reached $(value reached)"

for run in 1 2; do  # the first start pays what the win owed, the second nothing
  start_game --data-dir "$data" --window 540x960
  wait_log "Scene loaded: Menu"
  stop_game
  [ "$(value coins)" = $((10 + R2)) ] || fail "start $run: coins $(value coins), expected $((10 + R2)) (paid once)"
done
[ "$(value level)" = 3 ] || fail "the next level is not current: level $(value level)"
log "killed right after a win: ok"

# Killed on the card after its continue paid: the next start pays nothing.
start_game --data-dir "$data" --window 540x960 --level 3
wait_log "Level 3 started"
play_solution 2
wait_log "Panel shown: Panel-LevelCompleted"
R3=$(field 2 rewardData 0)
wait_for "the continue button" place_of Button-Continue
retry "click_on Button-Continue" "log_has 'Paid '" "continue to pay the reward"
kill_game
start_game --data-dir "$data" --window 540x960
wait_log "Scene loaded: Menu"
stop_game
[ "$(value coins)" = $((10 + R2 + R3)) ] || fail "coins $(value coins) after the second kill, expected $((10 + R2 + R3))"
log "ok"
