#!/usr/bin/env bash
# What --report costs a run, as the README reports it. Not a test.
#
#   bench/report_bench.sh [--runs K] [--cores LIST] [--threads "1 8"] [--records N] [--velmora BIN]
#
# Velmora at 20 ppm on the shared synthetic library (../shared/bench/gen_msp.py, N = 200,000
# records), in pairs at each thread count t: a run without --report and one with it, both
# pinned to the first t cores of LIST, the order of the two swapped from pair to pair so that a
# drift of the machine touches both alike. Prints the median of the K paired ratios of the wall
# time and of the processor time (user and system, which a busy machine disturbs less), the
# median wall times and the median peak memory (maximum resident set) of either run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
shared=$root/../shared/bench
runs=5 records=200000 threads="1 8" velmora_bin=""
cores=$(taskset -pc $$ 2>/dev/null | sed 's/.*: //' || echo "0-$(($(nproc) - 1))")
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --cores) cores=$2; shift 2 ;;
    --threads) threads=$2; shift 2 ;;
    --records) records=$2; shift 2 ;;
    --velmora) velmora_bin=$2; shift 2 ;;
    *) echo "usage: $0 [--runs K] [--cores LIST] [--threads \"1 8\"] [--records N] [--velmora BIN]" >&2
       exit 2 ;;
  esac
done
# shellcheck source=bench/release_build.sh
source "$root/bench/release_build.sh"
[ -n "$velmora_bin" ] && velmora=$velmora_bin

# shellcheck source=bench/cores.sh
source "$root/bench/cores.sh"
read_cores "$cores"

library=$work/synth$records.msp
[ -f "$library" ] || python3 "$shared/gen_msp.py" "$library" -n "$records" >/dev/null

# run <threads> <report?>: prints "seconds kilobytes cpu-seconds"; every run writes new files.
run() {
  local t=$1 with=$2 extra=()
  rm -f "$work/report_out.msp" "$work/report_out.html"
  [ "$with" = 1 ] && extra=(--report "$work/report_out.html")
  /usr/bin/time -f '%e %M %U %S' -o "$work/report_time.txt" taskset -c "$(first_cores "$t")" \
    "$velmora" "$library" "$work/report_out.msp" -t "$t" -p n "${extra[@]}" >/dev/null 2>&1 || true
  tail -1 "$work/report_time.txt" | awk '{ print $1, $2, $3 + $4 }'
}

echo "$(basename "$library"): $records records, cores $cores, $runs pairs per thread count"
printf '%8s %10s %10s %10s %10s %12s %12s\n' threads without with ratio "cpu ratio" "memory w/o" "memory with"
for t in $threads; do
  ratios=() cpu_ratios=() plain_s=() with_s=() plain_m=() with_m=()
  for ((k = 0; k < runs; k++)); do
    if ((k % 2 == 0)); then
      read -r s0 m0 c0 < <(run "$t" 0); read -r s1 m1 c1 < <(run "$t" 1)
    else
      read -r s1 m1 c1 < <(run "$t" 1); read -r s0 m0 c0 < <(run "$t" 0)
    fi
    plain_s+=("$s0") with_s+=("$s1") plain_m+=("$m0") with_m+=("$m1")
    ratios+=("$(echo "$s1 / $s0" | bc -l)")
    cpu_ratios+=("$(echo "$c1 / $c0" | bc -l)")
  done
  printf '%8s %9.2fs %9.2fs %10.3f %10.3f %9d MB %9d MB\n' "$t" \
    "$(printf '%s\n' "${plain_s[@]}" | median)" "$(printf '%s\n' "${with_s[@]}" | median)" \
    "$(printf '%s\n' "${ratios[@]}" | median)" "$(printf '%s\n' "${cpu_ratios[@]}" | median)" \
    "$(($(printf '%s\n' "${plain_m[@]}" | median) / 1024))" \
    "$(($(printf '%s\n' "${with_m[@]}" | median) / 1024))"
done
rm -f "$work/report_out.msp" "$work/report_out.msp.log" "$work/report_out.html" "$work/report_time.txt"
