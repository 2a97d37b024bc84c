#!/usr/bin/env bash
# CPU use of the game in a window on a private X display, from /proc/PID/stat: at rest on the menu, at rest in a
# level, and animating (the attract mode playing levels), each over SQUISH_IDLE_SECONDS (10) seconds.
# Usage: bench/idle_cpu.sh BUILD_DIR [OUT_FILE]. A smoke run: SQUISH_IDLE_SECONDS=1.
# The figures are percent of one core; the menu at rest should stay under 2.
source "$(dirname "$0")/../tests/e2e/lib/common.bash"
OUT_FILE=${2:-$E2E_OUT/idle_cpu.txt}
SECS=${SQUISH_IDLE_SECONDS:-10}
TICKS=$(getconf CLK_TCK)

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$GAME_PID/stat"; }
# measure: percent of a core used by the game over SECS seconds of wall time.
measure() {
  local t0 c0 t1 c1
  t0=$(date +%s.%N); c0=$(cpu_ticks)
  sleep "$SECS"  # the measuring window itself
  t1=$(date +%s.%N); c1=$(cpu_ticks)
  awk -v a="$c0" -v b="$c1" -v s="$t0" -v e="$t1" -v hz="$TICKS" 'BEGIN { printf "%.2f", (b - a) / hz / (e - s) * 100 }'
}

start_display
data="$E2E_OUT/data"

start_game --data-dir "$data" --window 540x960
wait_log "At rest: drawing paused"
menu=$(measure)
stop_game

start_game --data-dir "$data" --window 540x960 --level 2
wait_log "Level 2 started"
wait_log "At rest: drawing paused"
level=$(measure)
stop_game

start_game --data-dir "$data" --window 540x960 --autoplay
wait_log "Autoplay: level"
busy=$(measure)
stop_game

{
  echo "idle_cpu seconds=$SECS"
  echo "menu_at_rest_percent=$menu"
  echo "level_at_rest_percent=$level"
  echo "animating_percent=$busy"
  awk -v m="$menu" -v b="$busy" 'BEGIN { if (m > 0) printf "animating_over_menu_ratio=%.1f\n", b / m; else print "animating_over_menu_ratio=inf" }'
} | tee "$OUT_FILE"
awk -v m="$menu" 'BEGIN { exit !(m < 2) }' || fail "the menu at rest used $menu% of a core (limit 2%)"
log "ok"
