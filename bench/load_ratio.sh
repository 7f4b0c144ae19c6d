#!/bin/sh
# A 10,000-box scene's load against Box2D's own build of it, by instruction count: bench_frame's
# scene_load/10000 (built in code), scene_load_file/10000 (from a level file) and
# bare_build/10000, one iteration each under callgrind, counting only the function that makes one
# load (built or read, made current, first step, torn down; the level file is written before).
#   bench/load_ratio.sh [build/release]
set -eu
build=${1:-build/release}
out=$(mktemp -d)
count() {  # benchmark name, the function of bench/frame.cpp that makes one load
    valgrind --tool=callgrind --collect-atstart=no --toggle-collect="*$2(*" \
        --callgrind-out-file="$out/$1.cg" "$build/bench_frame" --benchmark_filter="^$1/" \
        --benchmark_min_time=0.0001 >/dev/null 2>"$out/$1.log"
    sed -n 's/^totals: //p' "$out/$1.cg"
}
bare=$(count bare_build buildBoxesBare)
code=$(count scene_load loadBoxesInCode)
file=$(count scene_load_file loadBoxesFromFile)
awk -v bare="$bare" -v code="$code" -v file="$file" 'BEGIN {
    printf "bare_build      %12.0f instructions\n", bare
    printf "scene_load      %12.0f instructions, %.3f times bare_build\n", code, code / bare
    printf "scene_load_file %12.0f instructions, %.3f times bare_build\n", file, file / bare
}'
rm -rf "$out"
