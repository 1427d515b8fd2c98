#!/usr/bin/env bash
# Pairs bench_undo of this tree with the same benchmark built on an earlier
# commit, round by round: each round runs both programs one after the other
# on the same core (the order alternating from round to round), each with its
# own warm-up, and prints per figure the median and range of both and of the
# per-round gain (before / after for times and memory, after / before for
# rates). Then this tree alone runs the goals' full cases (500 edits).
#
#   bash bench/undo.sh [COMMIT]     (default 7fbac79, before the shared undo history)
#
# The main window's case (release, Undo and Redo through the real window) is
# paired apart, with WINDOW_BEFORE (default ac7fc54, before Undo and Redo kept
# the unchanged shapes): the earlier commit has no such window to drive.
#
# Environment: ROUNDS (default 5, never fewer), CORE (default the last one),
# PAIRED_EDITS (edits of the 10,000-shape drawing in the pairs, default 50:
# the earlier history holds the whole text of every step), PAIRED_PICTURE_EDITS
# (default 10: each took seconds and 130 MB there), PARTS (default
# "history window alone": which parts run), WINDOW_BEFORE_BUILD (a build
# directory of this benchmark on WINDOW_BEFORE made already).
set -euo pipefail
cd "$(dirname "$0")/.."
BEFORE=${1:-7fbac79}
WINDOW_BEFORE=${WINDOW_BEFORE:-ac7fc54}
ROUNDS=${ROUNDS:-5}
[ "$ROUNDS" -lt 5 ] && ROUNDS=5
CORE=${CORE:-$(($(nproc) - 1))}
PAIRED_EDITS=${PAIRED_EDITS:-50}
PAIRED_PICTURE_EDITS=${PAIRED_PICTURE_EDITS:-10}
PARTS=${PARTS:-history window alone}

cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVEL_BENCH=ON -DQUORVEL_TESTS=OFF >/dev/null
cmake --build build/bench --target bench_undo >/dev/null

# Builds the benchmark of this tree on the sources of commit $1 in build/$2.
build_on() {
    rm -rf "build/$2-src"
    mkdir -p "build/$2-src"
    git archive "$1" | tar -x -C "build/$2-src"
    cp bench/undo.cpp "build/$2-src/bench/undo.cpp"
    cmake -S "build/$2-src" -B "build/$2" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVEL_BENCH=ON -DQUORVEL_TESTS=OFF >/dev/null
    cmake --build "build/$2" --target bench_undo >/dev/null
}

export QT_QPA_PLATFORM=offscreen
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# Runs both programs, this tree's and the one built in $1, ROUNDS times with the
# arguments after $1, and prints the table of the pairs.
pairs() {
    local dir=$1
    shift
    : >"$out/pairs.tsv"
    for r in $(seq 1 "$ROUNDS"); do
        if [ $((r % 2)) -eq 1 ]; then order="after before"; else order="before after"; fi
        for side in $order; do
            bin=build/bench/bench/bench_undo
            [ "$side" = before ] && bin=$dir/bench/bench_undo
            taskset -c "$CORE" "$bin" --rounds 1 --tsv "$@" 2>/dev/null | sed "s/^/$side\t/" >>"$out/pairs.tsv"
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
}

if [[ " $PARTS " == *" history "* ]]; then
    build_on "$BEFORE" before
    echo "pinned to core $CORE, $ROUNDS paired rounds, before = $BEFORE"
    pairs build/before --cases records,open,picture,shapes --edits "$PAIRED_EDITS" --picture-edits "$PAIRED_PICTURE_EDITS"
fi
if [[ " $PARTS " == *" window "* ]]; then
    dir=${WINDOW_BEFORE_BUILD:-}
    if [ -z "$dir" ]; then
        build_on "$WINDOW_BEFORE" window-before
        dir=build/window-before
    fi
    echo
    echo "the main window: pinned to core $CORE, $ROUNDS paired rounds, before = $WINDOW_BEFORE"
    pairs "$dir" --cases window
fi
if [[ " $PARTS " == *" alone "* ]]; then
    echo
    echo "this tree alone, the goals' cases:"
    taskset -c "$CORE" build/bench/bench/bench_undo --rounds "$ROUNDS" --cases picture,shapes,window 2>/dev/null
fi
