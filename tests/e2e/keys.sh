#!/usr/bin/env bash
# Keys as a player presses them, in the real window: taps shorter than a frame and presses of up to a quarter
# second each move exactly once, taps during a step add one queued step, and a held key walks on and stops
# when it is let go. Each phase ends with a different key whose move must come next, so an extra step would
# show up before it.
source "$(dirname "$0")/lib/common.bash"
start_display
levels="$E2E_OUT/open.xsb"
cat >"$levels" <<'LEVELS'
; One
#####
#@$.#
#####

; Open
################
#              #
#   @          #
#              #
#              #
# $          . #
#              #
################
LEVELS

moves() { grep -c "^Entity Player[^ ]* moved from .* by $1" "$E2E_OUT/game.log" || true; }
all_moves() { grep -c "^Entity Player[^ ]* moved" "$E2E_OUT/game.log" || true; }
at_least() { [ "$(moves "$1")" -ge "$2" ]; }
step_of() { case $1 in Right) echo "(1, 0)" ;; Left) echo "(-1, 0)" ;; Up) echo "(0, -1)" ;; Down) echo "(0, 1)" ;; esac; }
# tap_and_wait KEY HOLD: key down, HOLD seconds (0: the release goes with the press), key up; then waits for
# the step it makes. Holding is pacing input, not waiting for a result.
tap_and_wait() {
  local n d
  d=$(step_of "$1")
  n=$(moves "$d")
  if [ "$2" = 0 ]; then
    xdotool keydown --window "$WINDOW" "$1" keyup --window "$WINDOW" "$1"
  else
    xdotool keydown --window "$WINDOW" "$1"
    sleep "$2"
    xdotool keyup --window "$WINDOW" "$1"
  fi
  wait_for "a step from $1 held $2 s" at_least "$d" $((n + 1))
}
expect_moves() {  # expect_moves DIRECTION COUNT WHAT
  [ "$(moves "$1")" -eq "$2" ] || fail "$3: $(moves "$1") steps by $1, expected $2"
}

start_game --data-dir "$E2E_OUT/data" --window 540x960 --levels "$levels" --level 2
wait_log "Level 2 started"
# The board grows in first; the first tap is repeated until it is taken, then counted from there.
retry "press Down" "[ \$(all_moves) -ge 1 ]" "the first key press"
expect_moves "(0, 1)" 1 "one press of Down"

# Six taps, each down and up in one go (usually inside one frame).
for i in 1 2 3 4 5 6; do tap_and_wait Right 0; done
tap_and_wait Up 0
expect_moves "(1, 0)" 6 "six quick taps of Right"

# Six ordinary presses of 30 to 250 ms: a press longer than the step itself still moves once.
for hold in 0.03 0.08 0.12 0.17 0.21 0.25; do tap_and_wait Left "$hold"; done
tap_and_wait Down 0
expect_moves "(-1, 0)" 6 "six presses of Left held 30-250 ms"

# Held: walks on one step at a time, and stops when let go.
xdotool keydown --window "$WINDOW" Right
n=$(moves "(1, 0)")
wait_for "a held key to walk three steps" at_least "(1, 0)" $((n + 3))
xdotool keyup --window "$WINDOW" Right
held=$(( $(moves "(1, 0)") - n ))
tap_and_wait Up 0
[ $(( $(moves "(1, 0)") - n )) -le $((held + 1)) ] || fail "the walk went on after the key was let go"

# Three taps during one step: the step, and one queued step.
n=$(moves "(-1, 0)")
xdotool key --window "$WINDOW" --delay 20 Left Left Left
wait_for "the queued step" at_least "(-1, 0)" $((n + 2))
tap_and_wait Down 0
expect_moves "(-1, 0)" $((n + 2)) "three taps during one step"
stop_game
log "ok"
