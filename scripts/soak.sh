#!/usr/bin/env bash
# The long soak, under AddressSanitizer and LeakSanitizer:
#   scripts/soak.sh [LAPS]     (default 3)
# 1. every shipped level autoplayed LAPS times through the real play scene in process (bench_soak --laps),
#    a line per lap with frame time, heap in use, open files and scene objects; fails when the last lap grew;
# 2. the game binary itself, `squish --headless --autoplay`, sampled from outside (resident memory and open
#    files at each quarter of the run); fails on a crash or a leak report at exit.
# Figures go to build-soak/soak-laps.tsv and build-soak/soak-binary.tsv.
set -euo pipefail
cd "$(dirname "$0")/.."
laps=${1:-3}
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 8 ] && jobs=8
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1
cmake -S . -B build-soak -DCMAKE_BUILD_TYPE=Debug -DSQUISH_SANITIZE=ON >/dev/null
cmake --build build-soak -j "$jobs" --target bench_soak squish 2>&1 | grep -E 'error' || true
test -x build-soak/bench_soak || { echo "soak: build failed" >&2; exit 1; }

status=0
echo "== in-process laps: $laps of every shipped level"
build-soak/bench_soak --laps "$laps" --stats build-soak/soak-laps.tsv || status=1

echo "== the game binary: --headless --autoplay"
if build-soak/squish --help 2>&1 | grep -q -- --autoplay; then
  data=$(mktemp -d)
  seconds=$((60 * laps))
  build-soak/squish --headless --autoplay --mute --data-dir "$data" --seconds "$seconds" > build-soak/soak-binary.log 2>&1 &
  pid=$!
  printf 'sample\trss_kb\tfds\n' > build-soak/soak-binary.tsv
  for q in 1 2 3 4; do
    # Quarters of the run in real time; the binary may run faster or slower than game time.
    for _ in $(seq $((seconds / 4))); do kill -0 "$pid" 2>/dev/null || break; sleep 1; done
    kill -0 "$pid" 2>/dev/null || break
    rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
    fds=$(ls "/proc/$pid/fd" | wc -l)
    printf '%s\t%s\t%s\n' "$q" "$rss" "$fds" >> build-soak/soak-binary.tsv
  done
  if wait "$pid"; then code=0; else code=$?; fi
  cat build-soak/soak-binary.tsv
  if [ "$code" -ne 0 ] || grep -q 'ERROR: \(AddressSanitizer\|LeakSanitizer\)' build-soak/soak-binary.log; then
    echo "soak: the game exited with $code; see build-soak/soak-binary.log" >&2
    status=1
  fi
  rm -rf "$data"
else
  echo "(this build of squish has no --autoplay yet; skipped)"
fi
exit $status
