#!/bin/sh
# A 10,000-box scene built in code and loaded from a level file, each against Box2D's own build of
# the same world, by instruction count: bench_frame under callgrind, counting only the one load
# function of each benchmark (a load, its first step and its teardown).
#   bench/load_ratio.sh [build/release]
set -eu
build=${1:-build/release}
out=$(mktemp -d)
count() {  # benchmark, function: the instructions of its one call (one iteration is run)
    valgrind --tool=callgrind --collect-atstart=no --toggle-collect="*$2*" --callgrind-out-file="$out/cg" \
        "$build/bench_frame" --benchmark_filter="$1" --benchmark_min_time=0.0001 >/dev/null 2>"$out/log"
    total=$(sed -n 's/^summary: //p;s/^totals: //p' "$out/cg" | head -1)
    echo "$total"
}
bare=$(count 'bare_build/10000' buildBare)
code=$(count 'scene_load/10000' loadInCode)
file=$(count 'scene_load_file/10000' loadFromFile)
awk -v b="$bare" -v c="$code" -v f="$file" 'BEGIN {
    printf "Box2D build %.0f, built in code %.0f, from a level file %.0f instructions\n", b, c, f
    printf "built in code / Box2D %.2f, from a level file / Box2D %.2f\n", c / b, f / b
}'
rm -rf "$out"
