#!/usr/bin/env bash
# Builds the project twice, plainly and under AddressSanitizer + UndefinedBehaviorSanitizer,
# and runs the whole test suite in both builds, then each fuzz target briefly. Exits non-zero
# when any test fails or the fuzzer finds a fault.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc 2>/dev/null || echo 2)
# The plain build is unoptimised and without debug information: on a two-core machine most of
# the time goes into compiling, and the tests need no speed.
cmake -S . -B build/test-plain -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O0 >/dev/null
cmake --build build/test-plain -j "$jobs"
ctest --test-dir build/test-plain --output-on-failure -j "$jobs"
cmake -S . -B build/test-asan -DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=ON >/dev/null
cmake --build build/test-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/test-asan --output-on-failure -j "$jobs"
# Every fuzz target for a few seconds from its seeds, with a fixed random seed, so that a crash
# the fuzzer finds at once fails the suite (skipped with a message where clang is missing).
scripts/fuzz.sh --time 6 --seeds-only -- -seed=1
echo "All tests passed (plain and sanitizer builds, short fuzz run)."
