#!/usr/bin/env bash
# The daily puzzle as a player meets it, in the real window with the keyboard alone: Tab to the menu's daily
# entry, Return opens the day's board, the arrow keys win it move by move (the moves squish-level daily prints
# for that date), the card shows the win against the par and the streak; after a restart on the next day the
# menu still shows the streak, and the level set's progress never moved.
source "$(dirname "$0")/lib/common.bash"
start_display
data="$E2E_OUT/data"
day=2026-03-02 next=2026-03-03   # a Monday (par 13) and the Tuesday after

focus_on() { tail -n 1 <(grep "^Focus: " "$E2E_OUT/game.log") | grep -qxF "Focus: $1"; }
tab_to() { retry "press Tab" "focus_on '$1'" "Tab to reach $1"; }
player_moves() { grep -c '^Entity Player[^ ]* moved from' "$E2E_OUT/game.log" || true; }

solution=$("$E2E_BUILD/squish-level" daily --date "$day" | sed -n 's/^; solution //p')
par=$("$E2E_BUILD/squish-level" daily --date "$day" | sed -n 's/^; par //p')
[ -n "$solution" ] && [ "${#solution}" = "$par" ] || fail "squish-level daily gave no solution of $par moves: '$solution'"

start_game --data-dir "$data" --window 540x960 --date "$day"
wait_log "Daily entry: Monday · gentle"
# The pointer rests over the title, so the display's keyboard goes to the window under it.
xdotool mousemove --window "$WINDOW" 270 250
tab_to Button-Daily
press Return
wait_log "Daily puzzle $day opened"
wait_log "Scene loaded: Play"
screenshot "$E2E_OUT/daily-start.png"

i=0
while [ $i -lt ${#solution} ]; do
  case "${solution:$i:1}" in
    l|L) key=Left ;; r|R) key=Right ;; u|U) key=Up ;; d|D) key=Down ;;
  esac
  i=$((i + 1))
  if [ $i = 1 ]; then
    # The scene fades in and the board grows in first, taking no keys meanwhile. A key taken twice would
    # spoil the solution, and the win below would not come.
    RETRY_POLL=10 retry "press $key" "[ \$(player_moves) -ge 1 ]" "the first move of the daily"
  else
    press "$key"
    wait_for "move $i of the daily ($key)" bash -c "[ \$(grep -c '^Entity Player[^ ]* moved from' '$E2E_OUT/game.log') -ge $i ]"
  fi
done
wait_log "Daily win stored: $day in $par moves (par $par), streak 1"
wait_log "Panel shown: Panel-LevelCompleted"
wait_for "the completed card to settle" bash -c '
  /usr/bin/import -window '"$WINDOW"' "'"$E2E_OUT"'/daily-completed.png" 2>/dev/null || exit 1
  now=$(md5sum < "'"$E2E_OUT"'/daily-completed.png")
  last=$(cat "'"$E2E_OUT"'/last.md5" 2>/dev/null); echo "$now" > "'"$E2E_OUT"'/last.md5"; [ "$now" = "$last" ]'
n=$(log_count "Scene loaded: Menu")
retry "press Escape" "[ \$(log_count 'Scene loaded: Menu') -gt $n ]" "Escape on the completed card to go to the menu"
wait_log "Daily entry: Solved in $par, par $par   Streak 1"
stop_game

# The next day: the streak is still there, waiting to be kept.
start_game --data-dir "$data" --window 540x960 --date "$next"
wait_log "Daily entry: Tuesday · easy   Streak 1"
wait_for "the menu to settle" bash -c '
  /usr/bin/import -window '"$WINDOW"' "'"$E2E_OUT"'/daily-menu-next-day.png" 2>/dev/null || exit 1
  now=$(md5sum < "'"$E2E_OUT"'/daily-menu-next-day.png")
  last=$(cat "'"$E2E_OUT"'/last2.md5" 2>/dev/null); echo "$now" > "'"$E2E_OUT"'/last2.md5"; [ "$now" = "$last" ]'
stop_game
progress=$("$E2E_BUILD/squish" --progress --data-dir "$data")
grep -qx "coins 30" <<<"$progress" || fail "the daily's 20 coins were not paid exactly once: $progress"
grep -qx "level 1" <<<"$progress" && grep -qx "reached 1" <<<"$progress" || fail "the level progress moved: $progress"
grep -qx "daily last won $day, streak 1, best 1" <<<"$progress" || fail "the daily's win is not stored: $progress"
log "ok"
