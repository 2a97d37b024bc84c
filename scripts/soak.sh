#!/usr/bin/env bash
# The long soak, under AddressSanitizer and LeakSanitizer:
#   scripts/soak.sh [LAPS]     (default 3)
# 1. every shipped level autoplayed LAPS times through the real play scene in process (bench_soak --laps),
#    a line per lap with frame time, heap in use, open files and scene objects; fails when the last lap grew;
# 2. the game binary itself, `squish --headless --autoplay` for LAPS laps, sampled from outside each second
#    (resident memory, open files, levels won); fails on a crash or a leak report at exit.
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
  # A lap of the ten shipped levels takes about 220 s of game time.
  seconds=$((240 * laps))
  # The GL driver is unloaded at exit and LeakSanitizer then reports the few bytes it kept as leaks of an
  # "<unknown module>"; keeping libraries loaded lets it see they are still referenced.
  printf 'int dlclose(void* h) { (void)h; return 0; }\n' > build-soak/keep_loaded.c
  cc -shared -fPIC -o build-soak/keep_loaded.so build-soak/keep_loaded.c
  LD_PRELOAD=$PWD/build-soak/keep_loaded.so ASAN_OPTIONS=$ASAN_OPTIONS:verify_asan_link_order=0 \
    build-soak/squish --headless --autoplay --mute --data-dir "$data" --seconds "$seconds" > build-soak/soak-binary.log 2>&1 &
  pid=$!
  printf 'second\trss_kb\tfds\twins\n' > build-soak/soak-binary.tsv
  t=0
  while kill -0 "$pid" 2>/dev/null; do
    rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
    fds=$(ls "/proc/$pid/fd" 2>/dev/null | wc -l || true)
    wins=$(grep -c '^Autoplay: won level' build-soak/soak-binary.log || true)
    [ -n "$rss" ] && printf '%s\t%s\t%s\t%s\n' "$t" "$rss" "$fds" "$wins" >> build-soak/soak-binary.tsv
    sleep 1
    t=$((t + 1))
  done
  if wait "$pid"; then code=0; else code=$?; fi
  # First lap against the last: the largest resident size and open files seen in each. Laps come from the
  # levels won; when the autoplay wins fewer than a lap's worth, the run is cut into LAPS equal spans of time.
  awk -F'\t' -v laps="$laps" 'NR == FNR { if (FNR > 1) { n++; if ($4 > maxw) maxw = $4 } next }
       FNR > 1 { i++; lap = maxw >= 10 ? int($4 / 10) + 1 : int((i - 1) * laps / n) + 1; if (lap > laps) lap = laps;
                 if ($2 > rss[lap]) rss[lap] = $2; if ($3 > fd[lap]) fd[lap] = $3; last = lap }
       END { by = maxw >= 10 ? "levels won" : "time (fewer than 10 levels won)";
             if (last > 1) printf "binary: lap %d / lap 1 by %s: resident %.3f (%d kB / %d kB), open files %d / %d\n",
                                  last, by, rss[last] / rss[1], rss[last], rss[1], fd[last], fd[1];
             else print "binary: fewer than two laps sampled" }' build-soak/soak-binary.tsv build-soak/soak-binary.tsv
  grep -E '^(Ran|Autoplay: won)' build-soak/soak-binary.log | tail -2
  if [ "$code" -ne 0 ] || grep -q 'ERROR: \(AddressSanitizer\|LeakSanitizer\)' build-soak/soak-binary.log; then
    echo "soak: the game exited with $code; see build-soak/soak-binary.log" >&2
    status=1
  fi
  rm -rf "$data"
else
  echo "(this build of squish has no --autoplay yet; skipped)"
fi
exit $status
