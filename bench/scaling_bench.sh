#!/usr/bin/env bash
# Thread scaling of Velmora, as docs/benchmarks.md reports it. Not a test.
#
#   bench/scaling_bench.sh [--runs K] [--cores LIST] [--records N] [--glyco-records M]
#
# Velmora at 20 ppm with -t 1, 2, 4, 8 and every core of LIST (default: the cores this shell may
# use), each run pinned to the first t cores of LIST, on the shared synthetic library
# (../shared/bench/gen_msp.py, N = 20,000 plain records) and on a library of M = 2,000
# glycopeptide records from library_bench's generator. The thread counts take turns, K rounds,
# each run writing a new output file. Prints the median wall time of K runs (bench/timed_run.c:
# from the fork to the wait, to the microsecond), the speed-up over -t 1 and the peak memory
# (maximum resident set) of each.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
shared=$root/../shared/bench
runs=3 records=20000 glyco_records=2000
cores=$(taskset -pc $$ 2>/dev/null | sed 's/.*: //' || echo "0-$(($(nproc) - 1))")
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --cores) cores=$2; shift 2 ;;
    --records) records=$2; shift 2 ;;
    --glyco-records) glyco_records=$2; shift 2 ;;
    *) echo "usage: $0 [--runs K] [--cores LIST] [--records N] [--glyco-records M]" >&2; exit 2 ;;
  esac
done
# shellcheck source=bench/release_build.sh
source "$root/bench/release_build.sh"

# shellcheck source=bench/cores.sh
source "$root/bench/cores.sh"
read_cores "$cores"
all=${#core_list[@]}

plain=$work/synth.msp
[ -f "$plain" ] || python3 "$shared/gen_msp.py" "$plain" -n "$records" >/dev/null
glyco=$work/glyco-$glyco_records.msp
[ -f "$glyco" ] || "$generator" --generate "$glyco" --records "$glyco_records" --glyco >/dev/null


counts=(1 2 4 8)
[ "$all" -gt 8 ] && counts+=("$all")
# The thread counts take turns, run after run, so that a drift in the machine's speed touches
# them all alike.
for library in "$plain" "$glyco"; do
  echo "$(basename "$library"): $(grep -c '^Name: ' "$library") records, cores $cores"
  printf '%8s %10s %9s %14s\n' threads seconds speed-up "peak memory"
  counted=()
  for t in "${counts[@]}"; do [ "$t" -le "$all" ] && counted+=("$t"); done
  declare -A times=() memory=()
  for _ in $(seq "$runs"); do
    for t in "${counted[@]}"; do
      # Each run writes a new file: moving the output over the last run's would free that
      # file's pages and blocks, about 30 ms for synth20k's 95 MB, the same for every count.
      rm -f "$work/scaling_out.msp"
      "$timed_run" "$work/scaling_time.txt" "$(first_cores "$t")" \
        "$velmora" "$library" "$work/scaling_out.msp" -t "$t" -p n >/dev/null 2>&1 || true
      read -r s m <"$work/scaling_time.txt"
      times[$t]+="$s " memory[$t]+="$m "
    done
  done
  base=""
  for t in "${counted[@]}"; do
    s=$(printf '%s\n' ${times[$t]} | median)
    m=$(printf '%s\n' ${memory[$t]} | median)
    [ -n "$base" ] || base=$s
    printf '%8s %10.3f %8.2fx %11d MB\n' "$t" "$s" "$(echo "$base / $s" | bc -l)" "$((m / 1024))"
  done
  unset times memory
  rm -f "$work/scaling_out.msp" "$work/scaling_out.msp.log" "$work/scaling_time.txt"
done
