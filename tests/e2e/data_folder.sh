#!/usr/bin/env bash
# The real binary against its data folder and hostile command lines, headless: another level set leaves the
# shipped set's progress alone; a second game on the same folder is refused while the first runs, and so is the
# level tool writing into it; options and files that can't be used are an error naming them, with exit 2 for
# options and 1 for files, in bounded time; a run begun in play records its level start; a --screenshot is
# written even when --seconds ends the run first.
source "$(dirname "$0")/lib/common.bash"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
game="$E2E_BUILD/squish"
data="$E2E_OUT/data"
value() { "$game" --progress --data-dir "$data" "${@:2}" | awk -v k="$1" '$1 == k { print $2 }'; }

# ---- progress per level set ----
printf '#####\n#@$.#\n#####\n' > "$E2E_OUT/one.xsb"
printf '#####\n#@$.#\n#####\n\n######\n#@$-.#\n######\n' > "$E2E_OUT/two.xsb"
"$game" --headless --mute --data-dir "$data" --level 5 --seconds 0.5 > "$E2E_OUT/game.log" 2>&1 ||
  fail "the game did not start on level 5"
[ "$(value level)" = 5 ] || fail "level 5 was not stored"
# The run began in the play scene, and its level start still reached the analytics.
"$game" --events --data-dir "$data" | grep -qF 'level_started  {"level_name":"5"}' ||
  fail "the first scene's level start was not recorded: $("$game" --events --data-dir "$data" | tr '\n' ' ')"
"$game" --headless --mute --autoplay --levels "$E2E_OUT/one.xsb" --data-dir "$data" --seconds 8 > "$E2E_OUT/game.log" 2>&1 ||
  fail "autoplay of one.xsb failed"
log_has "Level 1 completed" || fail "autoplay did not win one.xsb's level"
"$game" --headless --mute --levels "$E2E_OUT/two.xsb" --level 2 --data-dir "$data" --seconds 0.5 > "$E2E_OUT/game.log" 2>&1 ||
  fail "two.xsb level 2 did not start"
[ "$(value level)" = 5 ] && [ "$(value reached)" = 5 ] || fail "another set moved the shipped set's progress: $("$game" --progress --data-dir "$data" | tr '\n' ' ')"
[ "$(value reached --levels "$E2E_OUT/one.xsb")" = 1 ] || fail "one.xsb's own progress was not kept"
[ "$(value level --levels "$E2E_OUT/two.xsb")" = 2 ] || fail "two.xsb's own place was not kept"
log "progress per level set: ok"

# ---- one game per data folder ----
"$game" --headless --mute --verbose --data-dir "$data" --seconds 600 > "$E2E_OUT/game.log" 2>&1 &
GAME_PID=$!
wait_log "Scene loaded: Menu"
set +e
second=$("$game" --headless --mute --data-dir "$data" --seconds 1 2>&1); code=$?
tool=$("$E2E_BUILD/squish-level" import "$E2E_OUT/one.xsb" -o "$data/imported.sok" 2>&1); toolCode=$?
set -e
[ $code -ne 0 ] || fail "a second game on the same folder ran"
grep -qF "$data is in use by another Squish (process $GAME_PID)" <<< "$second" || fail "unclear refusal: $second"
[ $toolCode -ne 0 ] && grep -qF "is in use by another Squish" <<< "$tool" || fail "the level tool wrote into a folder in use: $tool"
[ ! -e "$data/imported.sok" ] || fail "the level tool's file appeared"
kill -TERM "$GAME_PID"; wait "$GAME_PID" || true; GAME_PID=""
"$game" --headless --mute --data-dir "$data" --seconds 0.2 > /dev/null 2>&1 || fail "the folder stayed locked after the game ended"
log "one game per folder: ok"

# ---- hostile command lines: exit code and the message ----
mkfifo "$E2E_OUT/pipe.sok"
ln -s "$E2E_OUT/nowhere" "$E2E_OUT/dangling"
mkdir -p "$E2E_OUT/folder.xsb"
cases=(
  "1|--levels $E2E_OUT/missing.sok|missing.sok: No such file or directory"
  "1|--levels /dev/zero|/dev/zero: is a device, not a file"
  "1|--levels $E2E_OUT/pipe.sok|pipe.sok: is a named pipe, not a file"
  "1|--levels $E2E_OUT/folder.xsb|folder.xsb: is a folder, not a file"
  "1|--data-dir $E2E_OUT/dangling|dangling: is a link to"
  "2|--seconds nan|--seconds needs a number of seconds"
  "2|--seconds 1e308|got '1e308'"
  "2|--level 2147483647|from 1 to 100000"
  "2|--level 500|--level 500 is past the last level"
  "2|--window 16384x16384|--window 16384x16384 is outside"
)
handled=0
for c in "${cases[@]}"; do
  IFS='|' read -r want args message <<< "$c"
  set +e
  # shellcheck disable=SC2086
  out=$(timeout 20 "$game" --headless --mute --data-dir "$data" $args --seconds 0.2 2>&1); got=$?
  set -e
  [ $got -ne 124 ] || fail "'$args' hung"
  [ $got -ne 0 ] || fail "'$args' was accepted"
  [ $got = "$want" ] || fail "'$args' exited $got, not $want"
  grep -qF -- "$message" <<< "$out" || fail "'$args': expected '$message' in: $out"
  handled=$((handled + 1))
done
set +e
out=$("$game" --headless --mute --data-dir "" 2>&1); got=$?
set -e
[ $got = 2 ] && grep -qF "got an empty name" <<< "$out" || fail "--data-dir '' was not refused: $out"
log "hostile command lines: $((handled + 1)) refused with a clear message"

# ---- a picture asked for is written ----
"$game" --headless --mute --data-dir "$data" --screenshot "$E2E_OUT/shot.png" --seconds 0.1 > "$E2E_OUT/game.log" 2>&1 ||
  fail "--screenshot with --seconds failed"
[ -s "$E2E_OUT/shot.png" ] || fail "--screenshot with --seconds wrote nothing"
log "data folder: all ok"
