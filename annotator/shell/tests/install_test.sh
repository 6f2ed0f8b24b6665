#!/usr/bin/env bash
# Installs the build tree under a fresh prefix and runs the installed programs from an empty
# working folder: every program is there, and Velmora finds and names the installed data.
# usage: install_test.sh <build folder> <example library>
set -euo pipefail
build=$1 example=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/velmora-install-XXXXXX")
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >"$work/install.txt"
for program in Velmora velmora-split velmora-merge Trascon; do
  [ -x "$work/prefix/bin/$program" ] || { echo "FAIL: bin/$program not installed"; exit 1; }
done
mkdir "$work/run"
cp "$example" "$work/run/lib.msp"
status=0
(cd "$work/run" && "$work/prefix/bin/Velmora" lib.msp out.msp >console.txt 2>&1) || status=$?
[ "$status" -eq 1 ] || { echo "FAIL: the installed Velmora ended with $status"; cat "$work/run/console.txt"; exit 1; }
grep -qxF "Data files: element_mw.txt and mod_added.txt from $work/prefix/share/velmora" "$work/run/console.txt" ||
  { echo "FAIL: the installed data files are not named"; cat "$work/run/console.txt"; exit 1; }
[ -s "$work/run/out.msp" ] || { echo "FAIL: no output"; exit 1; }
echo "installed and ran from $work/prefix"
