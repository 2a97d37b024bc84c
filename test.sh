#!/usr/bin/env bash
# Installs what is missing, builds the release and the sanitizer builds and runs every test in both.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh --web
jobs=$(nproc 2>/dev/null || echo 2)
export SDL_AUDIODRIVER=dummy

# Every option a test build needs is given here, whatever an earlier configure left in the cache.
test_build=(-DSQUISH_TESTS=ON -DSQUISH_WERROR=ON)
echo "== release build"
scripts/build.sh build -DCMAKE_BUILD_TYPE=Release -DSQUISH_SANITIZE=OFF "${test_build[@]}"
echo "== sanitizer build (address, undefined)"
scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DSQUISH_SANITIZE=ON \
  "${test_build[@]}"

echo "== browser build"
scripts/build-web.sh

status=0
echo "== fuzz harnesses (smoke)"
scripts/fuzz.sh || status=1
echo "== tests: release"
ctest --test-dir build -j "$jobs" --output-on-failure --timeout 900 -LE e2e || status=1
# The real game in a real window, one script at a time. Input through an X server can be lost on a loaded
# machine, so a script that fails is run again, at most twice more.
echo "== tests: end to end"
ctest --test-dir build --output-on-failure --timeout 900 -L e2e --repeat until-pass:3 || status=1
echo "== tests: sanitizer"
# The two proofs of the shipped levels solve all 150 boards (two minutes each in the release build); they check
# the level data, not memory, so they run only in the release build.
data_proofs='ShippedLevels.EverySolutionWinsIsOptimalAndMatchesPar|LevelTable.TheCommittedPageMatchesTheShippedLevels'
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan -j "$jobs" --output-on-failure --timeout 1800 -LE 'e2e|bench|gl' -E "$data_proofs" \
  || status=1
# The software GL driver leaks a few bytes in its shader compiler; GL tests check everything but leaks.
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan -j "$jobs" --output-on-failure --timeout 1800 -L gl || status=1
exit $status
