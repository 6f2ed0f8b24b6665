#!/usr/bin/env bash
# Counts the tests that ctest skipped and says why, for the closing line of scripts/test.sh.
# usage: skipped-tests.sh <data folder> <ctest console> <build folder> [<ctest console> <build folder> ...]
# Reads each run's console (the "(Skipped)" list) and the build's Testing/Temporary/LastTest.log
# (each skipped test's reason); prints one phrase: "no test skipped" or "N tests skipped: ...".
set -uo pipefail
data=$1
shift
reasons=$(
  while [ $# -ge 2 ]; do
    console=$1 log=$2/Testing/Temporary/LastTest.log
    shift 2
    # The reason of every test in the log: the line after gtest's "Skipped", or a script's
    # own line that says it skipped.
    awk -v skipped_list="$console" '
      BEGIN {
        while ((getline line < skipped_list) > 0)
          if (match(line, /^[ \t]*[0-9]+ - .* \(Skipped\)$/)) {
            sub(/^[ \t]*[0-9]+ - /, "", line); sub(/ \(Skipped\)$/, "", line); wanted[line] = 1
          }
      }
      /^[0-9]+\/[0-9]+ Testing: / { name = $0; sub(/^[0-9]+\/[0-9]+ Testing: /, "", name); next_is = 0; next }
      next_is { reason[name] = $0; next_is = 0; next }
      /: Skipped$/ { next_is = 1; next }
      /^(SKIPPED|regress: skipped|[A-Za-z_ ]*: skipped)/ { if (!(name in reason)) reason[name] = $0 }
      END { for (n in wanted) print (n in reason ? reason[n] : "no reason given") }
    ' "$log"
  done
)
total=$(printf '%s' "$reasons" | grep -c . || true)
if [ "$total" -eq 0 ]; then
  echo "no test skipped"
  exit 0
fi
# Tests of the real data name a path under its folder or its sibling reference/ (or say
# "real data").
shown=$(realpath -m "$data")
without_data=$(printf '%s\n' "$reasons" | grep -cF -e "$data" -e "$shown" -e "/reference/" -e "real data" || true)
others=$(printf '%s\n' "$reasons" | grep -vF -e "$data" -e "$shown" -e "/reference/" -e "real data" | sed 's/^SKIPPED: //' | sort | uniq -c |
         sed -E 's/^ *([0-9]+) (.*)$/\2 (\1)/' | paste -sd ';' | sed 's/;/; /g')
phrase="$total tests skipped"
parts=()
if [ "$without_data" -gt 0 ]; then
  if [ -d "$data" ]; then
    parts+=("$without_data for want of files under $shown")
  else
    parts+=("$without_data for want of the real data: $shown is absent (VELMORA_TEST_DATA=<folder> points the tests at it)")
  fi
fi
[ -n "$others" ] && parts+=("$others")
( IFS='|'; echo "$phrase: ${parts[*]}" ) | sed 's/|/; /g'
