#!/usr/bin/env bash
# Checks the formatting of the tracked sources (tools/check_format.sh), then builds the project twice
# (plain, and with AddressSanitizer + UndefinedBehaviorSanitizer), warnings as errors, and runs every
# test; fails when a test carries neither label unit nor e2e. Then builds what the tests labelled tsan
# need with ThreadSanitizer and runs them. Then builds the fuzz targets with clang and runs each for a
# bounded time (DTS_FUZZ_SECONDS, default 60).
# JOBS sets the parallel jobs (default: every processor).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/tools/deps.sh"
bash "$top/tools/check_format.sh" "$top"
jobs=${JOBS:-$(nproc)}
run_suite() {
  local dir=$1; shift
  cmake -S "$top" -B "$dir" -G Ninja -DDTS_WERROR=ON "$@"
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
  local unlabelled
  unlabelled=$(ctest --test-dir "$dir" -N -LE '^(unit|e2e)$' | sed -n 's/^Total Tests: //p')
  if [ "$unlabelled" != 0 ]; then
    echo "tests without the label unit or e2e:"
    ctest --test-dir "$dir" -N -LE '^(unit|e2e)$'
    return 1
  fi
}
run_suite "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run_suite "$top/build-sanitize" -DCMAKE_BUILD_TYPE=Debug -DDTS_SANITIZE=ON -DDTS_BUILD_BENCH=OFF
# ThreadSanitizer: only the targets of the tests labelled tsan (the threaded hosts), and those tests;
# tools/tsan.supp holds the suppressions, for code that is not ours only.
cmake -S "$top" -B "$top/build-tsan" -G Ninja -DDTS_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDTS_TSAN=ON \
  -DDTS_BUILD_BENCH=OFF
cmake --build "$top/build-tsan" -j "$jobs" --target tsan_tests
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$top/tools/tsan.supp" \
  ctest --test-dir "$top/build-tsan" --output-on-failure -j "$jobs" -L tsan
cmake -S "$top" -B "$top/build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDTS_FUZZ=ON \
  -DDTS_BUILD_BENCH=OFF -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14
cmake --build "$top/build-fuzz" -j "$jobs" --target fuzzers
bash "$top/tests/fuzz/run.sh" "$top/build-fuzz"
