#!/usr/bin/env bash
# Scripts run side by side (ctest -j) each get an X display of their own: several started at once all come up,
# on different displays.
source "$(dirname "$0")/lib/common.bash"
runs=6
for i in $(seq 1 $runs); do
  (
    E2E_OUT="$E2E_OUT/run$i"
    mkdir -p "$E2E_OUT"
    XVFB_PID=""
    trap cleanup EXIT
    start_display
    echo "$DISPLAY" >"$E2E_OUT/got"
    # Held until every run has its display, so that none can reuse a number another let go of.
    wait_for "the other displays" [ -e "$E2E_OUT/../release" ]
  ) &
done
all_up() { [ "$(cat "$E2E_OUT"/run*/got 2>/dev/null | wc -l)" -eq $runs ]; }
wait_for "$runs displays" all_up
touch "$E2E_OUT/release"
wait || fail "a display did not start"
distinct=$(sort -u "$E2E_OUT"/run*/got | wc -l)
[ "$distinct" -eq $runs ] || fail "$runs displays started together share numbers: $(sort "$E2E_OUT"/run*/got | tr '\n' ' ')"
log "ok: $(sort "$E2E_OUT"/run*/got | tr '\n' ' ')"
