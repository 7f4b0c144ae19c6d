#!/bin/sh
# The engine frame against the bare Box2D step at 1,000 and 10,000 objects, by instruction count:
# bench_physics_step --ratio=STEPS under callgrind, counting only the stepping loops.
#   bench/frame_ratio.sh [build/release] [steps, default 200]
set -eu
build=${1:-build/release}
steps=${2:-200}
out=$(mktemp -d)
valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$out/cg" \
    "$build/bench_physics_step" --ratio="$steps" >/dev/null 2>"$out/log"
# One dump per loop, in the order engine 1000, bare 1000, engine 10000, bare 10000.
for f in $(ls "$out"/cg.* | sort -t. -k2 -n); do
    name=$(sed -n 's/^desc: Trigger: Client Request: //p' "$f")
    total=$(sed -n 's/^summary: //p;s/^totals: //p' "$f" | head -1)
    echo "$name $total"
done | awk -v steps="$steps" '
    { count[$1] = $2; order[NR] = $1 }
    END {
        for (i = 1; i <= NR; i += 2) {
            e = order[i]; b = order[i + 1]; split(e, n, "/")
            printf "%s objects: engine frame %.0f, bare step %.0f instructions per step, ratio %.4f\n",
                   n[2], count[e] / steps, count[b] / steps, count[e] / count[b]
        }
    }'
rm -rf "$out"
