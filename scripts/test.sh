#!/usr/bin/env bash
# Builds the project twice, plainly and under AddressSanitizer + UndefinedBehaviorSanitizer,
# and runs the whole test suite in both builds; then the thread tests under ThreadSanitizer and
# each fuzz target briefly. Exits non-zero when any test fails or the fuzzer finds a fault.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc 2>/dev/null || echo 2)
# On a two-core machine most of the time goes into compiling: the builds compile their sources
# in batches (a unity build, about half the compile time), and the plain build is unoptimised
# and without debug information, as the tests need no speed.
unity=(-DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=16)
cmake -S . -B build/test-plain -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O0 "${unity[@]}" >/dev/null
cmake --build build/test-plain -j "$jobs"
# The real public data: ../shared/data, or the folder VELMORA_TEST_DATA names; tests that need it
# are skipped without it, and the closing line counts them.
data=${VELMORA_TEST_DATA:-$(pwd -P)/../shared/data}
# The thread tests run in the two sanitizer builds.
ctest --test-dir build/test-plain --output-on-failure -j "$jobs" -E '^ThreadCount\.' |
  tee build/test-plain/ctest-console.txt
cmake -S . -B build/test-asan -DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=ON "${unity[@]}" >/dev/null
cmake --build build/test-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/test-asan --output-on-failure -j "$jobs" | tee build/test-asan/ctest-console.txt
# The threads under ThreadSanitizer: only the thread tests and what they run are built.
cmake -S . -B build/test-tsan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O1 \
  -DVELMORA_THREAD_SANITIZE=ON "${unity[@]}" >/dev/null
cmake --build build/test-tsan -j "$jobs" --target velmora_thread_tests trascon_program_tests
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build/test-tsan --output-on-failure -j "$jobs" \
  -R '^(OrderedPool|ThreadCount)\.|^TrasconProgram\.EveryThreadCount' | tee build/test-tsan/ctest-console.txt
# Every fuzz target for a few seconds from its seeds, with a fixed random seed, so that a crash
# the fuzzer finds at once fails the suite (skipped with a message where clang is missing).
scripts/fuzz.sh --time 6 --seeds-only -- -seed=1
skipped=$(scripts/skipped-tests.sh "$data" build/test-plain/ctest-console.txt build/test-plain \
  build/test-asan/ctest-console.txt build/test-asan build/test-tsan/ctest-console.txt build/test-tsan)
echo "All tests passed (plain, ASan + UBSan and ThreadSanitizer builds, short fuzz run); $skipped."
