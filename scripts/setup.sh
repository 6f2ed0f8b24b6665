#!/usr/bin/env bash
# Installs what building and testing need on a Debian machine. As root the missing
# Debian packages are installed with apt-get; otherwise the missing ones are named.
set -euo pipefail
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
# Optional: Chromium, which the report test opens the quality report in (it is skipped without).
if ! command -v chromium >/dev/null 2>&1; then
  if [ "$(id -u)" -eq 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    { apt-get update -qq && apt-get install -y -qq chromium; } ||
      echo "Chromium could not be installed; the report test will be skipped." >&2
  else
    echo "Optional: sudo apt-get install chromium (for the report test in a browser)." >&2
  fi
fi
# Optional: OpenMS's tools (Debian topp), whose FileConverter makes mzML and mzXML files from the
# converter's MGF fixtures for its tests, whose TargetedFileConverter reads the assay library back
# in its test, and whose openms-common holds Unimod's list for the test of the modification names
# (each skipped, or run on the checked-in extract, without it).
if ! command -v FileConverter >/dev/null 2>&1; then
  if [ "$(id -u)" -eq 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    { apt-get update -qq && apt-get install -y -qq topp; } ||
      echo "OpenMS's topp could not be installed; the mzML conversion tests will be skipped." >&2
  else
    echo "Optional: sudo apt-get install topp (for the mzML conversion tests)." >&2
  fi
fi
# Optional: strace, with which a test checks that every output is synced before its rename and
# its folder after (skipped without).
if ! command -v strace >/dev/null 2>&1; then
  if [ "$(id -u)" -eq 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    { apt-get update -qq && apt-get install -y -qq strace; } ||
      echo "strace could not be installed; the sync-order test will be skipped." >&2
  else
    echo "Optional: sudo apt-get install strace (for the test of the sync order)." >&2
  fi
fi
# Optional: clang with libFuzzer's runtime and the symbolizer of its reports, for the fuzz
# targets (scripts/fuzz.sh, run by scripts/test.sh; skipped without them).
mapfile -t fuzz_missing < <(not_installed clang libclang-rt-dev llvm)
if [ ${#fuzz_missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    { apt-get update -qq && apt-get install -y -qq "${fuzz_missing[@]}"; } ||
      echo "${fuzz_missing[*]} could not be installed; the fuzz run will be skipped." >&2
  else
    echo "Optional: sudo apt-get install ${fuzz_missing[*]} (for the fuzz targets)." >&2
  fi
fi
