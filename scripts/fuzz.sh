#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang (libFuzzer under ASan and UBSan) and runs each for
# a fixed time on its seed corpus (the fixtures in the tree, read where they lie) with its
# dictionary. A crash, a sanitizer report, a hang, running out of memory or a failed check of a
# target is a finding: the input is saved in build/fuzz-findings/<target>/ and the script fails
# after the other targets have run. Without clang++ it says that fuzzing is skipped and succeeds.
#
#   scripts/fuzz.sh [--time SECONDS] [--jobs N] [--optimise] [--seeds-only] [TARGET...]
#                   [-- LIBFUZZER-OPTION...]
#
# Targets: round_trip standard_outputs format_check merge psm_table pglyco_table mgf (all by
# default). --time is each target's time (default 10). --jobs N runs N fuzzing processes of
# each target side by side, each for the whole time. --optimise builds at -O1 with line numbers
# in build/fuzz-O1: about three times the inputs per second, for long runs; the default build in
# build/fuzz (-O0, reports name functions but no lines) is made in half the time.
# The inputs found to reach new code are kept in build/fuzz-corpus/<target>/ for the next run
# (--seeds-only starts from the seeds alone and drops what it found, as the test suite does);
# the fuzzer's log of a run is build/fuzz-runs/<target>-<date>-<time>-<pid>/fuzz*.log.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=10
jobs=1
opt=-O0
build=build/fuzz
seeds_only=0
targets=()
extra=()
while [ $# -gt 0 ]; do
  case "$1" in
    --time) seconds=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --optimise) opt="-O1 -gline-tables-only"; build=build/fuzz-O1; shift ;;
    --seeds-only) seeds_only=1; shift ;;
    -h | --help) sed -n '2,18p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    --) shift; extra=("$@"); break ;;
    round_trip | standard_outputs | format_check | merge | psm_table | pglyco_table | mgf)
      targets+=("$1"); shift ;;
    *) echo "scripts/fuzz.sh: unknown argument $1 (see --help)" >&2; exit 2 ;;
  esac
done
[ ${#targets[@]} -gt 0 ] || targets=(round_trip standard_outputs format_check merge psm_table pglyco_table mgf)

# clang++ and libFuzzer's runtime (Debian's clang and libclang-rt-dev, which scripts/setup.sh
# installs when run as root): a fuzz target of one line must link.
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
if ! command -v clang++ >/dev/null 2>&1 ||
   ! echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' |
     clang++ -fsanitize=fuzzer,address,undefined -x c++ - -o "$probe/probe" >/dev/null 2>&1; then
  echo "Fuzzing skipped: clang++ with libFuzzer is not installed (Debian packages clang and" \
       "libclang-rt-dev; scripts/setup.sh installs them when run as root)."
  exit 0
fi

build_jobs=$(nproc 2>/dev/null || echo 2)
[ "$build_jobs" -le 4 ] || build_jobs=4
# A unity build, as the test builds: it compiles in about two thirds of the time.
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DVELMORA_FUZZ=ON -DVELMORA_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$opt" \
  -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=16 >/dev/null
cmake --build "$build" -j "$build_jobs" --target $(printf 'fuzz_%s ' "${targets[@]}") >/dev/null

# Seed folders (libFuzzer reads them with their subfolders) and the dictionary of each target.
seeds() {
  case "$1" in
    round_trip | standard_outputs | format_check)
      echo annotator/tests/golden annotator/report/tests/golden examples ;;
    merge) echo fuzz/merge_seeds ;;
    psm_table) echo converter/tests/fixtures/msfragger converter/tests/fixtures/msfragger-mods ;;
    pglyco_table) echo converter/tests/fixtures/pglyco ;;
    mgf) echo converter/tests/fixtures ;;
  esac
}
dictionary() {
  case "$1" in
    round_trip | standard_outputs | format_check) echo fuzz/msp.dict ;;
    psm_table | pglyco_table) echo fuzz/tables.dict ;;
    mgf) echo fuzz/mgf.dict ;;
  esac
}

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
failed=()
for target in "${targets[@]}"; do
  corpus=$root/build/fuzz-corpus/$target
  [ "$seeds_only" -eq 0 ] || corpus=$probe/corpus-$target
  findings=$root/build/fuzz-findings/$target
  runs=$root/build/fuzz-runs/$target-$(date +%Y%m%d-%H%M%S)-$$
  mkdir -p "$corpus" "$findings" "$runs"
  seed_paths=()
  for s in $(seeds "$target"); do seed_paths+=("$root/$s"); done
  options=(-max_total_time="$seconds" -timeout=120 -rss_limit_mb=4096 -artifact_prefix="$findings/")
  # The merge's inputs are choices and byte edits, not text: no dictionary.
  [ -z "$(dictionary "$target")" ] || options+=(-dict="$root/$(dictionary "$target")")
  [ "$jobs" -le 1 ] || options+=(-jobs="$jobs" -workers="$jobs")
  status=0
  # The first folder receives the new inputs; the seed folders are only read.
  (cd "$runs" && exec "$root/$build/bin/fuzz_$target" "${options[@]}" "${extra[@]}" \
                        "$corpus" "${seed_paths[@]}") >"$runs/fuzz.log" 2>&1 || status=$?
  summary=$(grep -a -E '^#[0-9]+' "$runs"/fuzz*.log | tail -n 1 | sed 's/.*#/#/') || true
  if [ "$status" -eq 0 ]; then
    echo "fuzz_$target: ${seconds}s, no finding (${summary:-no statistics})"
  else
    echo "fuzz_$target: FINDING (exit status $status); inputs in $findings, log in $runs:"
    grep -a -h -E 'FINDING|fuzz set-up|ERROR|SUMMARY|Test unit written|^ +#[0-9]+ ' "$runs"/fuzz*.log | head -n 30
    failed+=("$target")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "Fuzzing found faults in: ${failed[*]}" >&2
  exit 1
fi
