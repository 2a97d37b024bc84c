# Shared helpers for the end-to-end tests: a private Xvfb display, the real game binary, xdotool input,
# screenshots, and waits for conditions with generous limits (never fixed sleeps).
set -euo pipefail

E2E_BUILD=${1:?usage: test.sh BUILD_DIR}
E2E_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
E2E_OUT=${E2E_OUT:-$(mktemp -d /tmp/squish-e2e.XXXXXX)}
mkdir -p "$E2E_OUT"
E2E_LIMIT=${E2E_LIMIT:-120}   # seconds for any single wait; a loaded 2-core machine is slow
GAME_PID=""
XVFB_PID=""

log() { printf '[e2e] %s\n' "$*" >&2; }
fail() {
  log "FAIL: $*"
  [ -f "$E2E_OUT/game.log" ] && { log "game log tail:"; tail -n 40 "$E2E_OUT/game.log" >&2; }
  exit 1
}

cleanup() {
  [ -n "$GAME_PID" ] && kill "$GAME_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap cleanup EXIT

# wait_for DESCRIPTION COMMAND...: polls until COMMAND succeeds or E2E_LIMIT seconds pass.
wait_for() {
  local what=$1; shift
  local deadline=$((SECONDS + E2E_LIMIT))
  until "$@" >/dev/null 2>&1; do
    [ $SECONDS -ge $deadline ] && fail "timed out waiting for $what"
    if [ -n "$GAME_PID" ] && ! kill -0 "$GAME_PID" 2>/dev/null && [ "${E2E_ALLOW_EXIT:-0}" != 1 ]; then
      fail "the game exited while waiting for $what"
    fi
    sleep 0.2
  done
}

# retry ACTION CHECK [WHAT]: does ACTION, then polls CHECK for a few seconds; repeats until CHECK holds
# or E2E_LIMIT runs out. For input sent before the game can take it (a board still growing in).
retry() {
  local action=$1 check=$2 what=${3:-$2}
  local deadline=$((SECONDS + E2E_LIMIT)) inner
  while :; do
    eval "$action" >/dev/null 2>&1 || true
    inner=$((SECONDS + ${RETRY_POLL:-4}))
    while [ $SECONDS -lt $inner ]; do
      eval "$check" >/dev/null 2>&1 && return 0
      sleep 0.2
    done
    [ $SECONDS -ge $deadline ] && fail "timed out waiting for $what"
  done
}

start_display() {
  command -v Xvfb >/dev/null || fail "Xvfb is not installed"
  # The server picks a free display itself and takes its lock file atomically, then writes the number it got
  # once it accepts connections: scripts run side by side never share a display.
  local numberFile="$E2E_OUT/display" n="" deadline=$((SECONDS + E2E_LIMIT))
  : >"$numberFile"
  Xvfb -displayfd 3 -screen 0 2560x1600x24 -nolisten tcp -extension MIT-SHM 3>"$numberFile" \
    >"$E2E_OUT/xvfb.log" 2>&1 &
  XVFB_PID=$!
  until [ "$(wc -l <"$numberFile")" -ge 1 ] && n=$(head -n 1 "$numberFile" | tr -dc 0-9) && [ -n "$n" ]; do
    kill -0 "$XVFB_PID" 2>/dev/null || { cat "$E2E_OUT/xvfb.log" >&2; fail "Xvfb did not start"; }
    [ $SECONDS -ge $deadline ] && fail "timed out waiting for Xvfb's display number"
    sleep 0.1
  done
  export DISPLAY=":$n"
  wait_for_display || fail "display :$n does not answer"
}

wait_for_display() {
  local deadline=$((SECONDS + 30))
  until xdpyinfo >/dev/null 2>&1 || xdotool getmouselocation >/dev/null 2>&1; do
    [ $SECONDS -ge $deadline ] && return 1
    kill -0 "$XVFB_PID" 2>/dev/null || return 1
    sleep 0.1
  done
}

# start_game ARGS...: runs build/squish in the display with its log in $E2E_OUT/game.log.
start_game() {
  unset SDL_VIDEODRIVER
  # --verbose: the scripts wait for lines the console leaves out by default.
  SDL_AUDIODRIVER=dummy "$E2E_BUILD/squish" --verbose "$@" >"$E2E_OUT/game.log" 2>&1 &
  GAME_PID=$!
  wait_for "the game window" game_window
  WINDOW=$(game_window)
}

game_window() { xdotool search --name '^Squish$' 2>/dev/null | head -n 1 | grep .; }

log_has() { grep -qF -- "$1" "$E2E_OUT/game.log"; }
log_count() { grep -cF -- "$1" "$E2E_OUT/game.log" || true; }
# click_to_scene X Y WHAT: clicks a button that changes the scene, once the click has started a transition
# (a second click after that would land on the next scene's board).
click_to_scene() {
  local n
  n=$(log_count "Transition to scene")
  retry "click_at $1 $2" "[ \$(log_count 'Transition to scene') -gt $n ]" "$3"
}
# player_moved FROM TO: since the current level started, the player jelly (not an obstacle) stepped FROM TO,
# e.g. player_moved "(1, 1)" "(2, 1)"
player_moved() {
  awk '/^Level [0-9]+ started/ { n = NR } { line[NR] = $0 } END { for (i = n; i <= NR; i++) print line[i] }' \
    "$E2E_OUT/game.log" | grep -qF -- "moved from $1 to $2" || return 1
  awk '/^Level [0-9]+ started/ { n = NR } { line[NR] = $0 } END { for (i = n; i <= NR; i++) print line[i] }' \
    "$E2E_OUT/game.log" | grep -F -- "moved from $1 to $2" | grep -q '^Entity Player'
}
wait_log() { wait_for "log line '$1'" log_has "$1"; }

# Window-relative pointer input. Coordinates are window pixels from the top-left.
click_at() { xdotool mousemove --window "$WINDOW" "$1" "$2" click 1; }
# place_of NAME: where the game last drew button NAME, "X Y" in window pixels (its "Button NAME at X Y" lines,
# written once a screen has settled); fails while it has drawn none.
place_of() { grep -F "Button $1 at " "$E2E_OUT/game.log" | tail -n 1 | awk '{ print $(NF - 1), $NF }' | grep .; }
click_on() { local p; p=$(place_of "$1") || return 1; click_at $p; }  # click_on NAME: a click where NAME is drawn
# click_cell N WHAT: opens level N from the level select, clicked where its cell is drawn.
click_cell() {
  wait_for "the cell of level $1" place_of "Level-$1"
  click_to_scene $(place_of "Level-$1") "$2"
}
drag() {  # drag X1 Y1 X2 Y2: a quick swipe
  # The pointer reaches the start on its own first, so the press can never be read as starting where the
  # pointer was before (a long diagonal drag from the last click). Pacing input, not waiting for a result.
  xdotool mousemove --window "$WINDOW" "$1" "$2"
  sleep 0.3
  xdotool mousedown 1
  local i
  for i in 1 2 3 4 5 6; do
    xdotool mousemove --window "$WINDOW" $(( $1 + ($3 - $1) * i / 6 )) $(( $2 + ($4 - $2) * i / 6 ))
  done
  xdotool mouseup 1
}
press() { xdotool key --window "$WINDOW" "$@"; }

screenshot() {  # screenshot FILE: the game window as PNG
  /usr/bin/import -window "$WINDOW" "$1" 2>/dev/null
}

# Mean brightness 0..1 of a PNG region: mean_in FILE WxH+X+Y
mean_in() { /usr/bin/convert "$1" -crop "$2" -colorspace Gray -format '%[fx:mean]' info:; }

stop_game() {  # asks the game to quit (as Ctrl+C does) and waits for a clean exit
  kill -TERM "$GAME_PID"
  local deadline=$((SECONDS + E2E_LIMIT))
  while kill -0 "$GAME_PID" 2>/dev/null; do
    [ $SECONDS -ge $deadline ] && fail "the game did not exit after its window closed"
    sleep 0.2
  done
  wait "$GAME_PID" || fail "the game exited with an error"
  GAME_PID=""
}

# field INDEX KEY DEFAULT: a field of a shipped level (of $levels when a script sets it); coins: the balance
# stored in $data; play_solution INDEX: the level's stored solution, one arrow key per step, each waited for.
field() { python3 -c 'import json,sys; l=json.load(open(sys.argv[1]))["levels"][int(sys.argv[2])]; print(l.get(sys.argv[3], sys.argv[4]))' "${levels:-$E2E_ROOT/assets/levels/levels.json}" "$@"; }
coins() { "$E2E_BUILD/squish" --progress --data-dir "$data" | awk '$1 == "coins" { print $2 }'; }
coins_are() { [ "$(coins)" = "$1" ]; }
steps_since_start() {
  awk '/^Level [0-9]+ started/ { n = 0 } /^Entity Player/ { n++ } END { print n + 0 }' "$E2E_OUT/game.log"
}
play_solution() {
  local moves k i=0 key
  moves=$(python3 -c 'import json,sys,re
s=json.load(open(sys.argv[1]))["levels"][int(sys.argv[2])]["solution"]
out=""
for n,c in re.findall(r"(\d*)([lurdLURD])", s): out += c.lower() * int(n or 1)
print(out)' "${levels:-$E2E_ROOT/assets/levels/levels.json}" "$1")
  for ((k = 0; k < ${#moves}; k++)); do
    case ${moves:k:1} in l) key=Left ;; r) key=Right ;; u) key=Up ;; d) key=Down ;; esac
    i=$((i + 1))
    retry "press $key" "[ \$(steps_since_start) -ge $i ]" "step $i ($key) of level $(($1 + 1))"
  done
}
