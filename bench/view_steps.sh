#!/usr/bin/env bash
# Pairs bench_view_steps of this tree with the same benchmark built on an
# earlier commit, round by round: each round runs both programs one after the
# other (the order alternating from round to round), first pinned to one core
# (CORE, by default the last), then on all cores, and prints per step the
# median and range of both and of the per-round gain (before / after).
#
#   bash bench/view_steps.sh [COMMIT]     (default 3df4b8a, before drawing only what shows)
#
# Environment: ROUNDS (default 7, never fewer than 5), CORE.
set -euo pipefail
cd "$(dirname "$0")/.."
BEFORE=${1:-3df4b8a}
ROUNDS=${ROUNDS:-7}
[ "$ROUNDS" -lt 5 ] && ROUNDS=5
CORE=${CORE:-$(($(nproc) - 1))}
JOBS=${JOBS:-4}

cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVEL_BENCH=ON -DQUORVEL_TESTS=OFF >/dev/null
cmake --build build/bench -j "$JOBS" --target bench_view_steps >/dev/null
rm -rf build/before-view-src
mkdir -p build/before-view-src
git archive "$BEFORE" | tar -x -C build/before-view-src
cp bench/view_steps.cpp bench/BenchDrawing.h build/before-view-src/bench/
cmake -S build/before-view-src -B build/before-view -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVEL_BENCH=ON \
    -DQUORVEL_TESTS=OFF >/dev/null
cmake --build build/before-view -j "$JOBS" --target bench_view_steps >/dev/null

export QT_QPA_PLATFORM=offscreen
out=$(mktemp -d)
echo "$ROUNDS paired rounds, before = $BEFORE; load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
for cores in one all; do
    for r in $(seq 1 "$ROUNDS"); do
        if [ $((r % 2)) -eq 1 ]; then order="after before"; else order="before after"; fi
        for side in $order; do
            bin=build/bench/bench/bench_view_steps
            [ "$side" = before ] && bin=build/before-view/bench/bench_view_steps
            if [ "$cores" = one ]; then
                taskset -c "$CORE" "$bin" --rounds 1 --tsv 2>/dev/null | sed "s/^/$cores\t$side\t/" >>"$out/pairs.tsv"
            else
                "$bin" --rounds 1 --tsv 2>/dev/null | sed "s/^/$cores\t$side\t/" >>"$out/pairs.tsv"
            fi
        done
    done
done
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"

python3 - "$out/pairs.tsv" "$CORE" <<'EOF'
import collections, statistics, sys
rows = collections.defaultdict(lambda: collections.defaultdict(list))
order = []
for line in open(sys.argv[1]):
    cores, side, step, ms = line.rstrip("\n").split("\t")
    if step not in order: order.append(step)
    rows[(cores, step)][side].append(float(ms))
def spread(v):
    return f"{statistics.median(v):.0f} ({min(v):.0f}-{max(v):.0f})" if v else "-"
def gain(b, a):
    g = [x / y for x, y in zip(b, a) if y]
    return f"{statistics.median(g):.1f} ({min(g):.1f}-{max(g):.1f})" if g else "-"
def goal(v, limit):
    return "-" if not v else ("meets" if statistics.median(v) <= limit else "**misses**")
print(f"| step | one core (core {sys.argv[2]}): before ms | after ms | gain | goal 400 ms "
      "| all cores: before ms | after ms | gain | goal 100 ms |")
print("| --- | --- | --- | --- | --- | --- | --- | --- | --- |")
for step in order:
    o, a = rows[("one", step)], rows[("all", step)]
    print(f"| {step} | {spread(o['before'])} | {spread(o['after'])} | {gain(o['before'], o['after'])} "
          f"| {goal(o['after'], 400)} | {spread(a['before'])} | {spread(a['after'])} "
          f"| {gain(a['before'], a['after'])} | {goal(a['after'], 100)} |")
EOF
rm -rf "$out"
