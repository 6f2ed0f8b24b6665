#!/usr/bin/env bash
# Installs what building and testing need on a Debian machine. As root the missing
# Debian packages are installed with apt-get; otherwise the missing ones are named.
#
#   scripts/setup.sh [--bench]    --bench: also what the benchmarks need (bench/engine_bench.sh
#                                 builds the annotator on OpenMS of ../shared/bench against them)
set -euo pipefail
bench=0
case "${1:-}" in
  --bench) bench=1 ;;
  "") ;;
  *) echo "usage: $0 [--bench]" >&2; exit 2 ;;
esac
# The packages named that are not installed, one a line.
not_installed() {
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}
# snakemake runs the workflow in workflow/ (its test compares it with one Velmora run);
# libpwizlite-dev is the reader of mzML and mzXML spectra that Trascon links; its headers include
# Boost's (libboost-dev), which it does not depend on.
needed=(g++ cmake make git libgtest-dev libgmock-dev libisospec++-dev zlib1g-dev snakemake libpwizlite-dev
        libboost-dev)
mapfile -t missing < <(not_installed "${needed[@]}")
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq "${missing[@]}"
  else
    echo "Please install these Debian packages first: ${missing[*]}" >&2
    echo "  sudo apt-get install ${missing[*]}" >&2
    exit 1
  fi
fi
# Optional packages: installed as root, otherwise named; without them the tests named are skipped
# with a message. $1: those tests; the rest: the packages.
optional() {
  local tests=$1
  shift
  if [ "$(id -u)" -eq 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    { apt-get update -qq && apt-get install -y -qq "$@"; } ||
      echo "$* could not be installed; $tests will be skipped." >&2
  else
    echo "Optional: sudo apt-get install $* (for $tests)." >&2
  fi
}
# Chromium, which the report test opens the quality report in.
command -v chromium >/dev/null 2>&1 || optional "the report test in a browser" chromium
# OpenMS's tools (Debian topp), whose FileConverter makes mzML and mzXML files from the
# converter's MGF fixtures for its tests, whose TargetedFileConverter reads the assay library back
# in its test, and whose openms-common holds Unimod's list for the test of the modification names
# (run on the checked-in extract without it).
command -v FileConverter >/dev/null 2>&1 || optional "the mzML conversion and assay-library tests" topp
# strace, with which a test checks that every output is synced before its rename and its folder
# after.
command -v strace >/dev/null 2>&1 || optional "the test of the sync order" strace
# clang with libFuzzer's runtime and the symbolizer of its reports, for the fuzz targets
# (scripts/fuzz.sh, run by scripts/test.sh).
mapfile -t fuzz_missing < <(not_installed clang libclang-rt-dev llvm)
[ ${#fuzz_missing[@]} -eq 0 ] || optional "the fuzz run" "${fuzz_missing[@]}"
# The benchmarks only: OpenMS's headers and library, and Qt's, which its headers include, for the
# annotator built on OpenMS that bench/engine_bench.sh compares with; python3 and bc for the scripts.
if [ "$bench" -eq 1 ]; then
  mapfile -t bench_missing < <(not_installed libopenms-dev openms-common qtbase5-dev python3 bc)
  [ ${#bench_missing[@]} -eq 0 ] || optional "the comparison with the annotator built on OpenMS" "${bench_missing[@]}"
fi
