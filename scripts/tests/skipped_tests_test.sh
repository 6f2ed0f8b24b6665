#!/usr/bin/env bash
# scripts/skipped-tests.sh on the output of a real ctest run: a small project whose tests skip
# as the suite's do (a GoogleTest skip naming a file of the real data, a script's exit 77) and
# one that passes. The phrase counts the skipped tests and says why.
# usage: skipped_tests_test.sh <work folder>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$1
rm -rf "$work" && mkdir -p "$work/project"
data=$work/no-such-data
cat >"$work/project/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.16)
project(skips NONE)
enable_testing()
add_test(NAME Real.Library COMMAND sh -c "echo 'x_test.cpp:9: Skipped'; echo '\"$data/real/a.msp\" is not present'; echo '[  SKIPPED ] 1 test'")
set_tests_properties(Real.Library PROPERTIES SKIP_REGULAR_EXPRESSION "\\\\[  SKIPPED \\\\]")
add_test(NAME browser COMMAND sh -c "echo 'SKIPPED: no Chromium'; exit 77")
set_tests_properties(browser PROPERTIES SKIP_RETURN_CODE 77)
add_test(NAME passes COMMAND true)
CMAKE
cmake -S "$work/project" -B "$work/build" >/dev/null
ctest --test-dir "$work/build" >"$work/console.txt" 2>&1
got=$("$here/../skipped-tests.sh" "$data" "$work/console.txt" "$work/build")
want="2 tests skipped: 1 for want of the real data: $data is absent (VELMORA_TEST_DATA=<folder> points the tests at it); no Chromium (1)"
[ "$got" = "$want" ] || { printf 'FAIL\n got: %s\nwant: %s\n' "$got" "$want"; cat "$work/console.txt"; exit 1; }
# Nothing skipped.
ctest --test-dir "$work/build" -R passes >"$work/console.txt" 2>&1
got=$("$here/../skipped-tests.sh" "$data" "$work/console.txt" "$work/build")
[ "$got" = "no test skipped" ] || { echo "FAIL: $got"; exit 1; }
echo "skip counts as expected"
