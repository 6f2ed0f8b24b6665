#!/usr/bin/env bash
# Trascon on one run's spectra from an mzML file against the same spectra from an MGF file, as
# converter/README.md reports it. Not a test.
#
#   bench/trascon_spectra_bench.sh [--spectra N] [--peaks P] [--step S] [--threads LIST]
#
# bench/gen_spectra.py writes N spectra of P peaks (an indexed mzML file of zlib-compressed arrays,
# about 5.4 kB a spectrum at 300 peaks, and an MGF file of the same peaks) and a psm.tsv naming
# every S-th spectrum; the files are kept under build/bench/spectra-N-P-S and made again only when
# missing. Each thread count of LIST converts the table from each file once (--spectra names the
# folder, -o a new one) and the rows per second and the peak memory (maximum resident set) are
# printed. The defaults make an mzML file of about 2 GB.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
spectra=380000 peaks=300 step=4 threads="1 $(nproc)"
while [ $# -gt 0 ]; do
  case "$1" in
    --spectra) spectra=$2; shift 2 ;;
    --peaks) peaks=$2; shift 2 ;;
    --step) step=$2; shift 2 ;;
    --threads) threads=$2; shift 2 ;;
    *) echo "usage: $0 [--spectra N] [--peaks P] [--step S] [--threads LIST]" >&2; exit 2 ;;
  esac
done
work=$root/build/bench
mkdir -p "$work"
cmake -S "$root" -B "$work/release" -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=OFF -DVELMORA_BENCH=ON >/dev/null
cmake --build "$work/release" -j "$(nproc)" --target Trascon >/dev/null
trascon=$work/release/bin/Trascon

data=$work/spectra-$spectra-$peaks-$step
if [ ! -f "$data/psm.tsv" ]; then
  echo "Writing $spectra spectra of $peaks peaks to $data ..."
  python3 "$root/bench/gen_spectra.py" "$data" "$spectra" "$peaks" "$step"
fi
rows=$(($(wc -l <"$data/psm.tsv") - 1))
printf 'mzML %s, MGF %s, %d rows\n' "$(du -h "$data/mzml/run1_calibrated.mzML" | cut -f1)" \
  "$(du -h "$data/mgf/run1_calibrated.mgf" | cut -f1)" "$rows"
printf '%-6s %8s %10s %10s %12s\n' file threads seconds rows/s "peak memory"
for t in $threads; do
  for kind in mzml mgf; do
    out=$(mktemp -d "$work/spectra-out-XXXXXX")
    sync
    /usr/bin/time -f '%e %M' -o "$out/time" "$trascon" "$data/psm.tsv" MSFragger -t "$t" --exit-codes=posix \
      --spectra "$data/$kind" -o "$out" >"$out/console" || { cat "$out/console"; exit 1; }
    read -r seconds kilobytes <"$out/time"
    grep -q "Records written: $rows of $rows rows" "$out/console" || { cat "$out/console"; exit 1; }
    printf '%-6s %8s %10s %10.0f %9.0f MB\n' "$kind" "$t" "$seconds" "$(echo "$rows / $seconds" | bc -l)" \
      "$(echo "$kilobytes / 1024" | bc -l)"
    rm -rf "$out"
  done
done
