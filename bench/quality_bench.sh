#!/usr/bin/env bash
# What the per-record figures, the table, the quality filters and the hints cost. Not a test.
#
#   bench/quality_bench.sh [--runs K] [--base REV] [--cores LIST] [--records N]
#
# Velmora at 20 ppm on the shared synthetic library (../shared/bench/gen_msp.py, N = 20,000
# plain records) and on 2,000 glycopeptide records of library_bench's generator, with -t 1 and
# -t 8 (pinned to the first cores of LIST): the working tree as it is ("plain": the records are
# measured for the hints in every run), with --stats and all four filters ("table+filters"),
# and, with --base, the revision REV built beside it ("base": a tree from before the figures).
# The variants take turns, K rounds; each run writes a new output. Prints the median wall time
# and CPU time (user and system, of all threads: less swayed by a busy host than the wall time)
# and their ratios to the first variant.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
shared=$root/../shared/bench
runs=7 records=20000 glyco_records=2000 base=""
cores=$(taskset -pc $$ 2>/dev/null | sed 's/.*: //' || echo "0-$(($(nproc) - 1))")
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --base) base=$2; shift 2 ;;
    --cores) cores=$2; shift 2 ;;
    --records) records=$2; shift 2 ;;
    *) echo "usage: $0 [--runs K] [--base REV] [--cores LIST] [--records N]" >&2; exit 2 ;;
  esac
done
# shellcheck source=bench/release_build.sh
source "$root/bench/release_build.sh"

# shellcheck source=bench/cores.sh
source "$root/bench/cores.sh"
read_cores "$cores"

names=() commands=()
if [ -n "$base" ]; then
  rev=$(git -C "$root" rev-parse --short "$base")
  src=$work/base-$rev
  if [ ! -x "$src/build/bin/Velmora" ]; then
    rm -rf "$src" && mkdir -p "$src"
    git -C "$root" archive "$rev" | tar -x -C "$src"
    cmake -S "$src" -B "$src/build" -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=OFF >/dev/null
    cmake --build "$src/build" -j "$(nproc)" --target Velmora >/dev/null
  fi
  names+=("base $rev") commands+=("$src/build/bin/Velmora")
fi
names+=("plain") commands+=("$velmora")
names+=("table+filters") commands+=("$velmora --stats $work/quality_out.tsv --min-assigned 0.5 --max-precursor-error 10 --min-coverage 0.3 --require-glycan-evidence")

plain=$work/synth.msp
[ -f "$plain" ] || python3 "$shared/gen_msp.py" "$plain" -n "$records" >/dev/null
glyco=$work/glyco-$glyco_records.msp
[ -f "$glyco" ] || "$generator" --generate "$glyco" --records "$glyco_records" --glyco >/dev/null


for library in "$plain" "$glyco"; do
  for t in 1 8; do
    echo "$(basename "$library"), -t $t, cores $(first_cores "$t")"
    declare -A times=() cpu=()
    for _ in $(seq "$runs"); do
      for i in "${!commands[@]}"; do
        rm -f "$work/quality_out.msp" "$work/quality_out.msp.filtered.msp" "$work/quality_out.tsv"
        start=$(date +%s.%N)
        # shellcheck disable=SC2086
        /usr/bin/time -f '%U %S' -o "$work/quality_time.txt" taskset -c "$(first_cores "$t")" \
          ${commands[$i]} "$library" "$work/quality_out.msp" -t "$t" -p n >/dev/null 2>&1 || true
        times[$i]+="$(echo "$(date +%s.%N) - $start" | bc -l) "
        read -r user system < <(tail -1 "$work/quality_time.txt")
        cpu[$i]+="$(echo "$user + $system" | bc -l) "
      done
    done
    first="" first_cpu=""
    for i in "${!commands[@]}"; do
      s=$(printf '%s\n' ${times[$i]} | median)
      c=$(printf '%s\n' ${cpu[$i]} | median)
      [ -n "$first" ] || { first=$s; first_cpu=$c; }
      printf '  %-16s %8.3f s %7.3fx   cpu %8.2f s %7.3fx\n' "${names[$i]}" "$s" \
        "$(echo "$s / $first" | bc -l)" "$c" "$(echo "$c / $first_cpu" | bc -l)"
    done
    unset times cpu
  done
done
rm -f "$work/quality_out.msp" "$work/quality_out.msp.log" "$work/quality_out.msp.filtered.msp" \
  "$work/quality_out.tsv" "$work/quality_time.txt"
