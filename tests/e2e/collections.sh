#!/usr/bin/env bash
# Collections side by side, in the real window: two collections pasted on the menu with Ctrl+V, a level of each
# won with the arrow keys (the first one's card replays that win, keys pressed meanwhile moving nothing) and the
# completed card left with Escape; after a restart the collections screen (the
# menu's COLLECTIONS button, reached with Tab and Return) lists both with their progress, and a row opens the
# level select on that collection; a --levels file joins them, first, with its progress. Its pictures go to
# docs/images/ when E2E_PICTURES is set.
source "$(dirname "$0")/lib/common.bash"
start_display
data="$E2E_OUT/data"
focus_on() { tail -n 1 <(grep "^Focus: " "$E2E_OUT/game.log") | grep -qxF "Focus: $1"; }
tab_to() { retry "press Tab" "focus_on '$1'" "Tab to reach $1"; }
menus() { log_count "Scene loaded: Menu"; }
shot_settled() {  # shot_settled FILE: a picture once two in a row are the same
  wait_for "the picture of $1 to settle" bash -c '
    /usr/bin/import -window '"$WINDOW"' "'"$1"'" 2>/dev/null || exit 1
    now=$(md5sum < "'"$1"'"); last=$(cat "'"$1"'.md5" 2>/dev/null); echo "$now" > "'"$1"'.md5"; [ "$now" = "$last" ]'
}
wins() { log_count "Won in 1 moves"; }

# replay_best KEY: on the card, Tab to its replay and Return; KEY pressed during the replay moves nothing (the
# replayed win is one move, as the first), and the card comes back with nothing more stored.
replay_best() {
  local cards r w l
  cards=$(log_count "Panel shown: Panel-LevelCompleted"); r=$(log_count "Replay: 1 moves"); w=$(wins)
  l=$(log_count "Level 1 started")
  tab_to Button-Replay
  retry "press Return" "[ \$(grep -cF 'Replay: 1 moves' '$E2E_OUT/game.log') -gt $r ]" "Return on the replay button"
  wait_for "the replayed level" bash -c "[ \$(grep -cF 'Level 1 started' '$E2E_OUT/game.log') -gt $l ]"
  press "$1" "$1"
  wait_for "the card after the replay" \
    bash -c "[ \$(grep -cF 'Panel shown: Panel-LevelCompleted' '$E2E_OUT/game.log') -gt $cards ]"
  [ "$(wins)" -eq $((w + 1)) ] || fail "the replayed win was not the one-move solution: $(grep 'Won in' "$E2E_OUT/game.log" | tail -n 2)"
}

# paste_and_win TEXT KEY [REPLAY_KEY]: pastes a collection on the menu, wins its first level with KEY, back to the menu.
paste_and_win() {
  local m w i p
  m=$(menus); w=$(wins); i=$(log_count "Imported collection"); p=$(log_count "Scene loaded: Play")
  printf '%s' "$1" | xclip -selection clipboard -i
  retry "press ctrl+v" "[ \$(grep -cF 'Imported collection' '$E2E_OUT/game.log') -gt $i ]" "Ctrl+V to import the collection"
  wait_for "the imported collection's first level" \
    bash -c "[ \$(grep -cF 'Scene loaded: Play' '$E2E_OUT/game.log') -gt $p ]"
  retry "press $2" "[ \$(grep -cF 'Won in 1 moves' '$E2E_OUT/game.log') -gt $w ]" "the winning key"
  wait_log "Panel shown: Panel-LevelCompleted"
  [ -n "${3:-}" ] && replay_best "$3"
  retry "press Escape" "[ \$(grep -cF 'Scene loaded: Menu' '$E2E_OUT/game.log') -gt $m ]" "Escape from the card"
}

start_game --data-dir "$data" --window 540x960
wait_log "Scene loaded: Menu"
paste_and_win $'; Alpha Trials\n; Copyright: Tester One\n\n; A1\n#####\n#@$.#\n#####\n\n; A2\n######\n#@ $.#\n######\n' Right Left
paste_and_win $'; Beta Puzzles\n\n; B1\n#####\n#.$@#\n#####\n\n; B2\n######\n#. $@#\n######\n\n; B3\n#######\n#@ $ .#\n#######\n' Left
[ "$(ls "$data/collections" | wc -l)" -eq 2 ] || fail "two collection files expected: $(ls "$data/collections")"
stop_game

# A fresh start: both collections, each with its own progress.
start_game --data-dir "$data" --window 540x960
wait_log "Scene loaded: Menu"
tab_to Button-Imported
press Return
wait_log "Panel shown: Panel-Collections"
wait_log "Collection 2: Alpha Trials: 1 / 2 solved"
wait_log "Collection 3: Beta Puzzles: 1 / 3 solved"
log_has "Collection 1: Squish: 0 / " || fail "the shipped levels are not the first row"
shot_settled "$E2E_OUT/collections.png"
# The second collection's level select: its three levels, all open.
tab_to Collection-3
press Return
wait_log "Level: 2; active: True; completed: False"
shot_settled "$E2E_OUT/collection-levels.png"
# Escape goes back: from the collection's level select to the collections, from there to the menu, whose own
# buttons take the focus again.
n=$(log_count "Panel shown: Panel-Collections")
press Escape
wait_for "the collections again" bash -c "[ \$(grep -cF 'Panel shown: Panel-Collections' '$E2E_OUT/game.log') -gt $n ]"
press Escape
tab_to Button-Play
if [ -n "${E2E_PICTURES:-}" ]; then
  cp "$E2E_OUT/collections.png" "$E2E_PICTURES/collections.png"
  cp "$E2E_OUT/collection-levels.png" "$E2E_PICTURES/collection-levels.png"
fi
stop_game

# --levels FILE: the file is played in the shipped levels' place and listed first among the collections, by its
# title, with its own progress.
printf '; Gamma Set\n\n; G1\n#####\n#@$.#\n#####\n\n; G2\n######\n#@ $.#\n######\n' > "$E2E_OUT/gamma.sok"
start_game --data-dir "$data" --window 540x960 --levels "$E2E_OUT/gamma.sok"
wait_log "Scene loaded: Menu"
tab_to Button-Play
press Return
wait_log "Panel shown: Panel-Levels"
tab_to Level-1
press Return
wait_log "Level 1 started"
w=$(wins)
retry "press Right" "[ \$(grep -cF 'Won in 1 moves' '$E2E_OUT/game.log') -gt $w ]" "the winning key on the file's level 1"
wait_log "Panel shown: Panel-LevelCompleted"
m=$(menus)
retry "press Escape" "[ \$(grep -cF 'Scene loaded: Menu' '$E2E_OUT/game.log') -gt $m ]" "Escape from the card"
tab_to Button-Imported
press Return
wait_log "Collection 1: Gamma Set: 1 / 2 solved"
wait_log "Collection 2: Alpha Trials: 1 / 2 solved"
stop_game
log "ok"
