#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang and runs each one.
#   scripts/fuzz.sh            smoke mode: a fixed number of runs per harness (what ./test.sh does)
#   scripts/fuzz.sh 600        long mode: each harness for 600 seconds, new inputs kept in build-fuzz/fuzz-work/
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSQUISH_FUZZ=ON -DSQUISH_TESTS=OFF \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
targets=$(cd fuzz && ls *_fuzz.cpp | sed 's/_fuzz.cpp$//; s/^/fuzz_/')
cmake --build build-fuzz -j "$jobs" --target $targets 2>&1 | grep -E 'error|warning: unused' || true
for t in $targets; do test -x "build-fuzz/$t" || { echo "fuzz build failed: $t" >&2; exit 1; }; done
if [ $# -ge 1 ]; then
  for t in $targets; do
    n=${t#fuzz_}
    mkdir -p "build-fuzz/fuzz-work/$n"
    seeds=("fuzz/corpus/$n")
    [ "$n" = level_text ] && seeds+=(tests/data/levels)
    "build-fuzz/$t" -max_total_time="$1" -max_len=4096 "build-fuzz/fuzz-work/$n" "${seeds[@]}"
  done
else
  ctest --test-dir build-fuzz -L fuzz --output-on-failure -j "$jobs"
fi
