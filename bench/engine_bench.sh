#!/usr/bin/env bash
# The engine's benchmark figures, as docs/benchmarks.md reports them. Not a test.
#
#   bench/engine_bench.sh [--runs K] [--core C] [--records N] [--glyco-records M]
#
# 1. Plain peptides: the shared synthetic library (../shared/bench/gen_msp.py, 20,000 records),
#    Velmora at 20 ppm against the line copy of ../shared/bench (limit_copy), in pairs (a copy
#    run, then a Velmora run) pinned to one core; the median of the K paired ratios.
# 2. Glycopeptides: libraries of M glycopeptide and M plain records from library_bench's
#    generator; the time of a glycopeptide record in plain records (medians of K runs).
# 3. Heap allocations per plain record: two runs (N and N/10 records) under an allocation
#    counter; the difference over the records between them.
# 4. The annotator built on OpenMS (../shared/bench, peer_annotate --msp-out) on the same
#    library, in pairs on the same core (a peer run, then a Velmora run); the median of the K
#    ratios of their times. Only when its build dependencies are installed (scripts/setup.sh
#    --bench installs them).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
shared=$root/../shared/bench
runs=5 core=2 records=20000 glyco_records=2000
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --core) core=$2; shift 2 ;;
    --records) records=$2; shift 2 ;;
    --glyco-records) glyco_records=$2; shift 2 ;;
    *) echo "usage: $0 [--runs K] [--core C] [--records N] [--glyco-records M]" >&2; exit 2 ;;
  esac
done
# shellcheck source=bench/release_build.sh
source "$root/bench/release_build.sh"
g++ -O2 -std=c++20 -o "$work/limit_copy" "$shared/limit_copy.cpp"
gcc -O2 -shared -fPIC -o "$work/alloc_count.so" "$root/bench/alloc_count.c"
# The wall time of a command pinned to the core, in seconds; OUT, the file it writes, is removed
# first: writing over the last run's output would free that file's pages meanwhile (about 30 ms
# for the 95 MB of synth20k annotated).
seconds() { # OUT COMMAND...
  local s _
  rm -f "$1"
  shift
  "$timed_run" "$work/engine_time.txt" "$core" "$@" >/dev/null 2>&1 || true
  read -r s _ <"$work/engine_time.txt"
  echo "$s"
}
# shellcheck source=bench/cores.sh
source "$root/bench/cores.sh"

plain=$work/synth.msp
[ -f "$plain" ] || python3 "$shared/gen_msp.py" "$plain" -n "$records" >/dev/null
ratios=() velmora_times=() copy_times=()
for ((k = 0; k < runs; k++)); do
  c=$(seconds "$work/copy.out" "$work/limit_copy" "$plain" "$work/copy.out")
  v=$(seconds "$work/annotated.msp" "$velmora" "$plain" "$work/annotated.msp" -p n)
  copy_times+=("$c"); velmora_times+=("$v")
  ratios+=("$(echo "$v / $c" | bc -l)")
done
v_med=$(printf '%s\n' "${velmora_times[@]}" | median)
c_med=$(printf '%s\n' "${copy_times[@]}" | median)
printf 'plain, %d records: Velmora %.3f s (%.0f records/s), copy %.3f s, paired ratio (median of %d) %.1f\n' \
  "$records" "$v_med" "$(echo "$records / $v_med" | bc -l)" "$c_med" "$runs" \
  "$(printf '%s\n' "${ratios[@]}" | median)"

"$generator" --generate "$work/glyco.msp" --records "$glyco_records" --glyco
"$generator" --generate "$work/plain_small.msp" --records "$glyco_records"
g_times=() p_times=()
for ((k = 0; k < runs; k++)); do
  p_times+=("$(seconds "$work/p.out" "$velmora" "$work/plain_small.msp" "$work/p.out" -p n)")
  g_times+=("$(seconds "$work/g.out" "$velmora" "$work/glyco.msp" "$work/g.out" -p n)")
done
g_med=$(printf '%s\n' "${g_times[@]}" | median)
p_med=$(printf '%s\n' "${p_times[@]}" | median)
printf 'glycopeptide, %d records: %.3f s against %.3f s for as many plain records: %.1f plain records each\n' \
  "$glyco_records" "$g_med" "$p_med" "$(echo "$g_med / $p_med" | bc -l)"

small=$work/synth_tenth.msp
awk -v n=$((records / 10)) 'BEGIN{RS="";ORS="\n\n"} NR<=n' "$plain" >"$small"
count() { # Velmora's success status is 1
  { LD_PRELOAD=$work/alloc_count.so "$velmora" "$1" "$work/a.out" -p n 2>&1 >/dev/null || true; } |
    sed -n 's/^allocations=//p' | tail -1
}
full=$(count "$plain")
tenth=$(count "$small")
printf 'heap allocations per plain record: %.1f (%d for %d records, %d for %d)\n' \
  "$(echo "($full - $tenth) / ($records - $records / 10)" | bc -l)" "$full" "$records" "$tenth" "$((records / 10))"

# The peer is built from the shared folder (read-only) into build/bench/peer; its packages are
# installed by scripts/setup.sh --bench.
if cmake -S "$shared" -B "$work/peer" -DCMAKE_BUILD_TYPE=Release >/dev/null 2>&1 &&
  cmake --build "$work/peer" -j "$(nproc)" --target peer_annotate >/dev/null 2>&1; then
  peer=() mine=() speed_ups=()
  for ((k = 0; k < runs; k++)); do
    p=$(seconds "$work/peer.msp" "$work/peer/peer_annotate" "$plain" "$work/peer.tsv" --ppm 20 --msp-out "$work/peer.msp")
    m=$(seconds "$work/annotated.msp" "$velmora" "$plain" "$work/annotated.msp" -p n)
    peer+=("$p"); mine+=("$m"); speed_ups+=("$(echo "$p / $m" | bc -l)")
  done
  printf 'annotator built on OpenMS (--msp-out): %.3f s, Velmora %.3f s; Velmora faster by (median of %d paired ratios) %.2fx\n' \
    "$(printf '%s\n' "${peer[@]}" | median)" "$(printf '%s\n' "${mine[@]}" | median)" "$runs" \
    "$(printf '%s\n' "${speed_ups[@]}" | median)"
else
  echo "annotator built on OpenMS: skipped (it does not build here; scripts/setup.sh --bench installs what it needs)"
fi
