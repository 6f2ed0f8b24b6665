#!/usr/bin/env bash
# Byte-for-byte regression of Velmora: builds a base revision and the working tree and compares
# their exit status, the engine's console text (run times masked) and output file on the golden
# cases, the real libraries under ../shared/data (20 ppm and -r 0.4Da) and generated plain and
# glycopeptide libraries (both tolerances, on every core, one thread and five).
#
#   scripts/regress.sh [--base REV] [--work BIN_DIR] [--quick] [--keep]
#
#   --base REV     revision to compare with (default HEAD, the current main; the test suite
#                  gives scripts/regress.base, the revision whose output the tree must keep,
#                  moved on only by a change that means to change the output)
#   --work BIN_DIR use the Velmora and library_bench already built there for the working tree
#   --quick        goldens and small generated libraries only (what the test suite runs)
#   --keep         keep the run folders (build/regress/runs) to look at a difference
#
# Exits 0 when every case is identical, 1 on a difference, 2 when the base cannot be built,
# 77 (skipped) without git or without the base revision.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
base_rev=HEAD work_bin="" quick=0 keep=0
while [ $# -gt 0 ]; do
  case "$1" in
    --base) base_rev=$2; shift 2 ;;
    --work) work_bin=$(cd "$2" && pwd); shift 2 ;;
    --quick) quick=1; shift ;;
    --keep) keep=1; shift ;;
    *) echo "usage: $0 [--base REV] [--work BIN_DIR] [--quick] [--keep]" >&2; exit 2 ;;
  esac
done
jobs=$(nproc 2>/dev/null || echo 2)
out=$root/build/regress
mkdir -p "$out"

# The base, built once per revision from its committed files.
command -v git >/dev/null || { echo "regress: skipped, git is not installed" >&2; exit 77; }
rev=$(git -C "$root" rev-parse --verify "$base_rev^{commit}" 2>/dev/null) || {
  echo "regress: skipped, revision $base_rev is not in this checkout" >&2; exit 77; }
base=$out/base-$rev
if [ ! -x "$base/build/bin/Velmora" ]; then
  rm -rf "$base"
  mkdir -p "$base/src"
  git -C "$root" archive "$rev" | tar -x -C "$base/src"
  cmake -S "$base/src" -B "$base/build" -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=OFF >/dev/null
  cmake --build "$base/build" -j "$jobs" --target Velmora >/dev/null || {
    echo "regress: the base $rev does not build" >&2; exit 2; }
fi
if [ -z "$work_bin" ]; then
  cmake -S "$root" -B "$out/work" -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=OFF -DVELMORA_BENCH=ON >/dev/null
  cmake --build "$out/work" -j "$jobs" --target Velmora library_bench >/dev/null
  work_bin=$out/work/bin
fi

runs=$out/runs
rm -rf "$runs"
mkdir -p "$runs"
failed=0 count=0

mask_times() { sed -E 's/(Started|Finished) at [A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]{2} [0-9:]{8} [0-9]{4}/\1 at <time>/'; }

# The console as the engine makes it, alike for programs with and without the shell's own
# texts: the tolerance in the banner, the data files' line and the closing summary are left out (with the line end
# put before the summary when a stage stopped on its title), and the diagnostics are the full
# log file where there is one (the console cuts a long kind short), else standard error.
# engine_console DIR ARGS...
engine_console() {
  local dir=$1 silent=0 previous=""
  shift
  for a in "$@"; do
    [ "$previous" = "-p" ] && [ "$a" = n ] && silent=1
    previous=$a
  done
  perl -0777 -pe 's/^(Velmora v[^:\n]*: )Tolerance: [^\n]*/$1/m; s/^Data files: [^\n]*\n//m; s/^Summary: .*\z//ms; s/:\n\z/:/' \
    <"$dir/stdout.raw"
  if [ -f "$dir/output.msp.log" ]; then
    [ $silent -eq 1 ] || cat "$dir/output.msp.log"
  else
    cat "$dir/stderr.raw"
  fi
}

# run_side SIDE BIN CASE INPUT MOD_ADDED ARGS...
run_side() {
  local side=$1 bin=$2 name=$3 input=$4 mods=$5
  shift 5
  local dir=$runs/$name/$side
  mkdir -p "$dir"
  ln -s "$input" "$dir/input.msp"
  [ -n "$mods" ] && cp "$mods" "$dir/mod_added.txt"
  local status=0
  (cd "$dir" && "$bin/Velmora" input.msp output.msp "$@" >stdout.raw 2>stderr.raw) || status=$?
  echo "$status" >"$dir/status"
  engine_console "$dir" "$@" | mask_times >"$dir/console.txt"
  [ -f "$dir/output.msp" ] || : >"$dir/no-output"
}

# compare CASE INPUT MOD_ADDED ARGS...
compare() {
  local name=$1
  run_side base "$base/build/bin" "$@"
  run_side work "$work_bin" "$@"
  count=$((count + 1))
  local b=$runs/$name/base w=$runs/$name/work what=""
  cmp -s "$b/status" "$w/status" || what="status $(cat "$b/status") -> $(cat "$w/status")"
  cmp -s "$b/console.txt" "$w/console.txt" || what="$what console"
  if [ -f "$b/output.msp" ] && [ -f "$w/output.msp" ]; then
    cmp -s "$b/output.msp" "$w/output.msp" || what="$what output ($( (cmp "$b/output.msp" "$w/output.msp" 2>&1 || true) | head -1))"
  elif [ -f "$b/output.msp" ] || [ -f "$w/output.msp" ]; then
    what="$what output present on one side only"
  fi
  if [ -n "$what" ]; then
    echo "DIFFERENT $name:$what"
    failed=$((failed + 1))
  else
    echo "same      $name"
  fi
}

for dir in "$root"/annotator/tests/golden/*/; do
  name=$(basename "$dir")
  mods=""
  [ -f "$dir/mod_added.txt" ] && mods=$dir/mod_added.txt
  read -r -a args <<<"$(cat "$dir/args" 2>/dev/null || true)"
  compare "golden-$name" "$dir/input.msp" "$mods" "${args[@]}"
done

if [ $quick -eq 0 ]; then
  shared=${VELMORA_TEST_DATA:-$root/../shared/data}
  if [ -d "$shared" ]; then
    while IFS= read -r lib; do
      name=$(basename "$(dirname "$lib")")-$(basename "$lib")
      compare "real-$name-ppm" "$lib" ""
      compare "real-$name-da" "$lib" "" -r 0.4Da
    done < <(find "$shared/real" "$shared/companions" -iname '*.msp' | sort)
  else
    echo "skipped   real libraries ($shared is absent)"
  fi
fi

plain=3000 glyco=1000
[ $quick -eq 1 ] && plain=300 glyco=100
"$work_bin/library_bench" --generate "$runs/plain.msp" --records $plain
"$work_bin/library_bench" --generate "$runs/glyco.msp" --records $glyco --glyco
compare "generated-plain-ppm" "$runs/plain.msp" ""
compare "generated-plain-da" "$runs/plain.msp" "" -r 0.4Da
compare "generated-glyco-ppm" "$runs/glyco.msp" ""
compare "generated-glyco-da" "$runs/glyco.msp" "" -r 0.4Da
# The same libraries on one thread and on several (the cases above use every core), when the
# base knows the thread option.
threads_known=0
"$base/build/bin/Velmora" --help 2>&1 | grep -q -- --threads && threads_known=1
for t in 1 5; do
  [ $threads_known -eq 1 ] || break
  compare "generated-plain-ppm-t$t" "$runs/plain.msp" "" -t $t
  compare "generated-glyco-da-t$t" "$runs/glyco.msp" "" -r 0.4Da -t $t
done

[ $keep -eq 1 ] || rm -rf "$runs"
if [ $failed -gt 0 ]; then
  echo "regress: $failed of $count cases differ from $rev"
  exit 1
fi
echo "regress: all $count cases identical to $rev"
