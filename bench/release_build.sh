# Sourced by the benchmark scripts (with $root set): builds Velmora and library_bench in
# release form under build/bench/release and names them $velmora and $generator, and the
# launcher that times a run (bench/timed_run.c) as $timed_run; $work is build/bench, where the
# scripts keep their libraries.
work=$root/build/bench
mkdir -p "$work"
cmake -S "$root" -B "$work/release" -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=OFF -DVELMORA_BENCH=ON >/dev/null
cmake --build "$work/release" -j "$(nproc)" --target Velmora library_bench >/dev/null
velmora=$work/release/bin/Velmora
generator=$work/release/bin/library_bench
timed_run=$work/timed_run
gcc -O2 -o "$timed_run" "$root/bench/timed_run.c"
