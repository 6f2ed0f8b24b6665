#!/bin/sh
# The Snakemake workflow against one Velmora run: a generated library (text before its first
# record, precursor warnings on every seventh record, two records the format check refuses)
# split in 5 and annotated with --cores 2 gives the single run's output, log and set-aside
# records byte for byte, with quality filters and the per-record table, and its closing summary
# but for the time. Skipped (77) without
# snakemake.
#
#   workflow_test.sh <folder of Velmora, velmora-split, velmora-merge> <library_bench> <work folder>
set -eu
if ! command -v snakemake >/dev/null 2>&1; then
  echo "snakemake is not installed (Debian package snakemake); the workflow test is skipped."
  exit 77
fi
bin=$(cd "$1" && pwd)
generator=$2
work=$3
workflow=$(cd "$(dirname "$0")/.." && pwd)
rm -rf "$work"
mkdir -p "$work/single" "$work/flow"

"$generator" --generate "$work/generated.msp" --records 300 >/dev/null
{
  printf 'Library of the workflow test\n\n'
  awk '/^Name: /{n++}
       /^Comment: / && n % 7 == 0 { sub(/Parent=[0-9.]+/, "Parent=999.9") }
       /^Comment: / && (n == 50 || n == 170) { sub(/Mods=[^ ]*/, "Mods=1/0,X,Foo") }
       { print }' "$work/generated.msp"
} >"$work/library.msp"

cat >"$work/flow/config.yaml" <<CONFIG
library: ../library.msp
output: annotated.msp
parts: 5
threads_per_part: 2
tolerance: 20ppm
skip_invalid: true
velmora_options: "-p n --min-assigned 0.7 --min-coverage 0.9"
stats: annotated.tsv
bin: $bin
work: work
CONFIG

if ! (cd "$work/flow" && snakemake -s "$workflow/Snakefile" --cores 2 --configfile config.yaml \
        >snakemake.txt 2>&1); then
  cat "$work/flow/snakemake.txt"
  echo "the workflow failed"
  exit 1
fi
(cd "$work/single" && "$bin/Velmora" ../library.msp annotated.msp -r 20ppm --skip-invalid \
   --min-assigned 0.7 --min-coverage 0.9 --stats annotated.tsv --exit-codes=posix >console.txt 2>&1) || { cat "$work/single/console.txt"; exit 1; }

failed=0
for file in annotated.msp annotated.msp.log annotated.msp.rejected.msp annotated.msp.filtered.msp \
    annotated.tsv; do
  if [ ! -s "$work/single/$file" ]; then
    echo "the single run wrote no $file: the library shows nothing"
    failed=1
  elif ! cmp "$work/single/$file" "$work/flow/$file"; then
    failed=1
  fi
done
closing() { sed -n '/^Summary:/,$p' "$1" | grep -v '^Time: '; }
closing "$work/single/console.txt" >"$work/single/closing.txt"
closing "$work/flow/work/merge.txt" >"$work/flow/closing.txt"
if ! diff "$work/single/closing.txt" "$work/flow/closing.txt"; then failed=1; fi
if [ "$(ls "$work"/flow/work/annotated/part-*.txt | wc -l)" != 5 ]; then
  echo "the workflow did not annotate 5 parts"
  failed=1
fi
# The parts and their annotated outputs are temporary: gone once merged.
for k in 1 2 3 4 5; do
  for kept in parts/part-$k.msp annotated/part-$k.msp annotated/part-$k.msp.summary; do
    if [ -e "$work/flow/work/$kept" ]; then
      echo "the workflow kept $kept"
      failed=1
    fi
  done
done
[ "$failed" = 0 ] && echo "the workflow's output, log, set-aside and filtered records, table and summary equal one run's"
exit "$failed"
