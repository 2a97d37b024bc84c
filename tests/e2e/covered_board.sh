#!/usr/bin/env bash
# Keys meant for what covers the board never reach it: with the settings open, or while a rewarded video plays
# for a hint, arrows and undo in the real window move nothing; the first step after the cover has gone is the
# key pressed then. A video watched to the end gives the hint without a "costs coins" notice after it.
source "$(dirname "$0")/lib/common.bash"
start_display
levels="$E2E_OUT/room.txt"
# Two copies of one room, so that the second (no tutorial) is played: floor x 0..2, y 0..3 once the walls are cut,
# the obstacle at (1, 2) over its goal.
room='#####\n#   #\n# @ #\n# $ #\n# . #\n#####\n'
printf "$room\n$room" > "$levels"
moves() { log_count 'Entity Player'; }
# first_step_after PATTERN: the player's first step logged after the last line matching PATTERN.
first_step_after() {
  awk -v p="$1" 'index($0, p) { n = NR; first = "" } n && NR > n && /^Entity Player/ && first == "" { first = $0 }
                 END { print first }' "$E2E_OUT/game.log"
}
stepped_after() { [ -n "$(first_step_after "$1")" ]; }
expect_first_step() {  # expect_first_step PATTERN FROM TO WHAT
  wait_for "a step after $4" stepped_after "$1"
  first_step_after "$1" | grep -qF "moved from $2 to $3" || fail "$4: the board moved under it ($(first_step_after "$1"))"
}

start_game --data-dir "$E2E_OUT/data" --window 540x960 --levels "$levels" --level 2
wait_log "Level 2 started"
retry "press Left" "player_moved '(1, 1)' '(0, 1)'" "a step left"

# The settings over the board: the keys are its own, and Escape closes it after them.
wait_for "the settings button" place_of Button-Settings
retry "click_on Button-Settings" "log_has 'Panel shown: Panel-Settings'" "the settings to open"
press Right z Escape
wait_log "Back: Button-SettingsClose"
press Down
expect_first_step "Panel shown: Panel-Settings" "(0, 1)" "(0, 2)" "the settings"

# Two paid hints spend the starting coins; a step between them, as the arrow waits for one.
wait_for "the hint button" place_of Button-Hint
for k in 1 2; do
  retry "click_on Button-Hint" "[ \$(log_count 'Hint: ') -ge $k ]" "paid hint $k"
  n=$(moves)
  if [ $k = 1 ]; then key=Up; else key=Down; fi
  retry "press $key" "[ \$(moves) -gt $n ]" "a step after hint $k"
done
# The third plays a video; keys sent while it plays, and Escape (its close) after them.
retry "click_on Button-Hint" "log_has 'Local rewarded video playing'" "the hint's video"
press Down z BackSpace Escape
wait_log "OnRVAdClosedEvent"
press Up
expect_first_step "Local rewarded video playing" "(0, 2)" "(0, 1)" "the video"

# Watched to the end: the hint comes, and no notice says it costs coins.
retry "click_on Button-Hint" "[ \$(log_count 'Local rewarded video playing') -ge 2 ]" "a second video"
wait_for "the video's hint" bash -c "[ \$(grep -cF 'Hint: ' '$E2E_OUT/game.log') -ge 3 ]"
wait_for "the video to close" bash -c "[ \$(grep -cF OnRVAdClosedEvent '$E2E_OUT/game.log') -ge 2 ]"
press Down
expect_first_step "OnRVAdClosedEvent" "(0, 1)" "(0, 2)" "the watched video"
# The first video, closed early, named the price rightly; nothing after the second may.
awk '/Local rewarded video playing/ { n++ } n == 2' "$E2E_OUT/game.log" | grep -qF "A hint costs" &&
  fail "a watched video's hint was followed by the price notice"
stop_game
log "ok"
