#!/usr/bin/env bash
# Builds Velmora and annotates the example library shipped in examples/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=OFF >/dev/null
# Every program, so that cmake --install build/release installs them all.
cmake --build build/release -j "$jobs"
mkdir -p build/example
status=0
build/release/bin/Velmora examples/example.msp build/example/example_annotated.msp || status=$?
echo
echo "Velmora exit status: $status (1 means success)"
echo "Annotated library: build/example/example_annotated.msp"
[ "$status" -eq 1 ]
