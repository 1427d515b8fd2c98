#!/usr/bin/env bash
# Pairs bench_undo of this tree with the same benchmark built on an earlier
# commit, round by round: each round runs both programs one after the other
# on the same core (the order alternating from round to round), each with its
# own warm-up, and prints per figure the median and range of both and of the
# per-round gain (before / after for times and memory, after / before for
# rates). Then this tree alone runs the goals' full
# cases (500 edits).
#
#   bash bench/undo.sh [COMMIT]     (default 7fbac79, before the shared undo history)
#
# Environment: ROUNDS (default 5, never fewer), CORE (default the last one),
# PAIRED_EDITS (edits of the 10,000-shape drawing in the pairs, default 50:
# the earlier history holds the whole text of every step), PAIRED_PICTURE_EDITS
# (default 10: each took seconds and 130 MB there).
set -euo pipefail
cd "$(dirname "$0")/.."
BEFORE=${1:-7fbac79}
ROUNDS=${ROUNDS:-5}
[ "$ROUNDS" -lt 5 ] && ROUNDS=5
CORE=${CORE:-$(($(nproc) - 1))}
PAIRED_EDITS=${PAIRED_EDITS:-50}
PAIRED_PICTURE_EDITS=${PAIRED_PICTURE_EDITS:-10}

cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVEL_BENCH=ON -DQUORVEL_TESTS=OFF >/dev/null
cmake --build build/bench --target bench_undo >/dev/null
rm -rf build/before-src
mkdir -p build/before-src
git archive "$BEFORE" | tar -x -C build/before-src
cp bench/undo.cpp build/before-src/bench/undo.cpp
cmake -S build/before-src -B build/before -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVEL_BENCH=ON -DQUORVEL_TESTS=OFF >/dev/null
cmake --build build/before --target bench_undo >/dev/null

export QT_QPA_PLATFORM=offscreen
out=$(mktemp -d)
args=(--rounds 1 --tsv --edits "$PAIRED_EDITS" --picture-edits "$PAIRED_PICTURE_EDITS")
echo "pinned to core $CORE, $ROUNDS paired rounds, before = $BEFORE"
for r in $(seq 1 "$ROUNDS"); do
    if [ $((r % 2)) -eq 1 ]; then order="after before"; else order="before after"; fi
    for side in $order; do
        bin=build/bench/bench/bench_undo
        [ "$side" = before ] && bin=build/before/bench/bench_undo
        taskset -c "$CORE" "$bin" "${args[@]}" 2>/dev/null | sed "s/^/$side\t/" >>"$out/pairs.tsv"
    done
done

python3 - "$out/pairs.tsv" <<'EOF'
import collections, statistics, sys
rows = collections.defaultdict(lambda: collections.defaultdict(list))
order = []
for line in open(sys.argv[1]):
    side, case, figure, unit, value = line.rstrip("\n").split("\t")
    key = (case, figure, unit)
    if key not in order: order.append(key)
    rows[key][side].append(float(value))
def spread(v):
    if not v: return "-"
    d = 2 if max(v) < 10 else 1
    return f"{statistics.median(v):.{d}f} ({min(v):.{d}f}-{max(v):.{d}f})"
print("| case | figure | before | after | gain (times) |")
print("| --- | --- | --- | --- | --- |")
for key in order:
    b, a = rows[key]["before"], rows[key]["after"]
    # Times and memory shrink, rates grow: the gain is the better side over the other.
    if key[2] == "MB/s":
        ratios = [y / x for x, y in zip(b, a) if x]
    else:
        ratios = [x / y for x, y in zip(b, a) if y]
    ratio = f"{statistics.median(ratios):.1f} ({min(ratios):.1f}-{max(ratios):.1f})" if ratios and key[2] else "-"
    print(f"| {key[0]} | {key[1]} ({key[2]}) | {spread(b)} | {spread(a)} | {ratio} |")
EOF

echo
echo "this tree alone, the goals' cases:"
taskset -c "$CORE" build/bench/bench/bench_undo --rounds "$ROUNDS" --cases picture,shapes 2>/dev/null
rm -rf "$out"
