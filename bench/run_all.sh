#!/usr/bin/env bash
# Runs every benchmark behind the goals table of bench/README.md, once, from a
# Release build made with -DQUORVEL_BENCH=ON, and prints the commit, the
# machine and its load, and each figure under a heading that names its rows
# in the table. A benchmark missing from the build is skipped with a note.
#
#   bash bench/run_all.sh BUILD_DIR [OUTPUT_FILE]
#
# OUTPUT_FILE (default bench-<commit>-<time>.txt in the current folder) gets a
# copy of everything printed. Environment: CORE, the core the one-core runs
# are pinned to (default the last); SKIP, names of sections to leave out
# (e.g. SKIP="effects crafted-cap"); CAP_LIMIT, the seconds a crafted file at
# the 512 MB cap may take before it is stopped (default 30, three times its
# goal).
set -uo pipefail

if [ $# -lt 1 ] || [ ! -f "$1/CMakeCache.txt" ]; then
    echo "usage: bash bench/run_all.sh BUILD_DIR [OUTPUT_FILE]   (a build made with -DQUORVEL_BENCH=ON)" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
bin=$build/bench
src=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
commit=$(git -C "$src" rev-parse --short HEAD 2>/dev/null || echo unknown)
out=${2:-$PWD/bench-$commit-$(date +%Y%m%d-%H%M).txt}
CORE=${CORE:-$(($(nproc) - 1))}
SKIP=${SKIP:-}
CAP_LIMIT=${CAP_LIMIT:-30}

# Qt's offscreen windows say at every start what they cannot do: left out.
exec > >(grep --line-buffered -v '^This plugin does not support' | tee "$out") 2>&1
copying=$!

export QT_QPA_PLATFORM=offscreen
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime

load() { cut -d' ' -f1-3 /proc/loadavg; }
started=$SECONDS

echo "commit:   $commit$(git -C "$src" diff --quiet HEAD 2>/dev/null || echo ' (with changes not committed)') ($src)"
echo "build:    $build ($type)"
echo "machine:  $(nproc) cores, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1), $(free -g | awk '/^Mem:/ {print $2}') GiB"
echo "start:    $(date -u '+%Y-%m-%d %H:%M UTC'), uptime: $(uptime)"
echo "one-core runs pinned to core $CORE; all-core runs unpinned"
[ "$type" = Release ] || echo "WARNING: not a Release build; the figures do not describe the program"

# section NAME ROWS: a heading with the rows of the table it fills; false
# when SKIP names it.
section() {
    echo
    echo "=== $1 -- rows: $2   [load $(load), $((SECONDS - started)) s in]"
    case " $SKIP " in *" $1 "*) echo "skipped (SKIP)"; return 1 ;; esac
    return 0
}
# have NAME: true when the build has bench_NAME, else a note.
have() {
    [ -x "$bin/bench_$1" ] && return 0
    echo "SKIPPED: bench_$1 is not in this build"
    return 1
}
# run COMMAND...: runs it, then its exit code and how long it took.
run() {
    local t=$SECONDS
    "$@"
    echo "(exit $?, $((SECONDS - t)) s)"
}
pin() { taskset -c "$CORE" "$@"; }

if section open "open 10,000 / 100,000 shapes; second open right after New; memory after New once idle" && have open_drawing; then
    echo "--- all cores (what the user waits for)"
    run "$bin/bench_open_drawing" --rounds 3 --core -1
    echo "--- one core"
    run "$bin/bench_open_drawing" --rounds 3 --core "$CORE"
fi

# The drawings the later sections open from disk, with their fill files.
drawings=$work/drawings
if have open_drawing; then
    "$bin/bench_open_drawing" --write "$drawings" >/dev/null || echo "WARNING: the drawings could not be written"
fi
export QUORVEL_PROGRAM_DIR=$drawings/program
dense=$drawings/dense-100000.qrvl

if section zooms "dense drawing at 200 % / 400 % / 3,200 %" && have open_drawing && [ -f "$dense" ]; then
    run "$bin/bench_open_drawing" --zooms "$dense"
fi

if section respond "input during a long paint" && have respond && [ -f "$dense" ]; then
    run "$bin/bench_respond" "$dense"
fi

if section view-steps "scroll step, wheel notch, zoom to 400 %" && have view_steps; then
    echo "--- all cores (goal 100 ms)"
    run "$bin/bench_view_steps" --rounds 5
    echo "--- one core (goal 400 ms)"
    run pin "$bin/bench_view_steps" --rounds 5
fi

if section redraw "redraw: kept, after a view move, first paint of a drawing just read" && have redraw; then
    echo "--- zoom 1"
    run pin "$bin/bench_redraw" --rounds 5
    echo "--- zoom 2"
    run pin "$bin/bench_redraw" --zoom 2 --rounds 5
fi

if section canvas "what the canvas adds to a repaint; one repaint a step" && have canvas; then
    run pin "$bin/bench_canvas" --rounds 5
fi

if section undo "undo history, record text, release / Undo / Redo in the window" && have undo; then
    run pin "$bin/bench_undo" --rounds 3 --cases records,open,picture,shapes,window
fi

if section layer "polygon fills against QPainter" && have layer; then
    run pin "$bin/bench_layer" --rounds 3
fi

if section record-text "record text grows linearly; snapshot within one write" && have model_draw; then
    run pin "$bin/bench_model_draw"
    have model_records && run pin "$bin/bench_model_records"
fi

if section rulers "(no goal; for reference)" && have rulers; then
    run pin "$bin/bench_rulers" --rounds 200
fi

if section export "export within three repaints; dense drawing to PNG whole" && have export; then
    run pin "$bin/bench_export" --rounds 9
    # The dense export came with a later version of the benchmark.
    if grep -qa -- '--dense' "$bin/bench_export"; then
        run "$bin/bench_export" --dense --rounds 3
    else
        echo "SKIPPED: this bench_export has no --dense"
    fi
fi

if section pictures "photos and scans placed, saved and reopened" && have pictures; then
    run "$bin/bench_pictures" --rounds 1
fi

if section effects "bitmap effects against GraphicsMagick / ImageMagick" && have effects; then
    if command -v gm >/dev/null 2>&1; then
        run pin env OMP_NUM_THREADS=1 MAGICK_THREAD_LIMIT=1 "$bin/bench_effects" --rounds 5
    else
        echo "GraphicsMagick is not installed: the effects' own times only, no comparison (bash bench/effects.sh installs it)"
        run pin "$bin/bench_effects" --no-compare
    fi
fi

# ---- Crafted files, each in a process of its own on core CORE.
hostile=$bin/bench_hostile_inputs
if [ -x "$hostile" ] && ! "$hostile" --list >"$work/cases" 2>/dev/null; then
    echo
    echo "NOTE: this bench_hostile_inputs has no --list; the crafted files are skipped"
    hostile=""
fi
cases() { awk -v k="$1" '$1 == k {print $2}' "$work/cases"; }

# crafted KIND LIMIT [BYTES]: every case of KIND (at BYTES, else its own
# size), one line each, or a line saying it did not finish in LIMIT seconds.
# A drawing to show is made into a file first, by a process of its own and
# outside the limit, so that making it raises no peak.
crafted() {
    local c size file=$work/crafted.qrvl
    for c in $(cases "$1"); do
        size=${3:-0}
        if [ "$1" = open ]; then
            "$hostile" --make-open "$c" "$3" "$file" || { echo "$c $3 bytes could not be made"; continue; }
            size=$(stat -c %s "$file")
            timeout "$2" taskset -c "$CORE" "$hostile" --open-file "$c" "$file"
        else
            timeout "$2" taskset -c "$CORE" "$hostile" "$c" ${3:+"$3"}
        fi
        [ $? -eq 124 ] && echo "$c $size bytes did not finish in $2 s"
        rm -f "$file"
    done
}
# summary LOW HIGH MS MB_PER_B LESS_MB FILE...: the cases of more than LOW and
# at most HIGH bytes: the slowest, the most memory (less LESS_MB), the most
# memory a byte, and those beyond MS or MB_PER_B (when 0, beyond 100 MB; when
# "-", the memory is not reported).
summary() {
    awk -v low="$1" -v high="$2" -v ms="$3" -v bpb="$4" -v less="$5" '
        { ok = 0 }
        $3 == "bytes" && $5 == "ms" { ok = 1; name = $1; size = $2; t = $4; mb = $9 }
        $3 == "bytes" && $10 == "whole," { ok = 1; name = $1; size = $2; t = $8; mb = $14 }
        $3 == "bytes" && $4 == "did" { ok = 1; name = $1; size = $2; t = 1e9; mb = 0 }
        ok && size + 0 > low && size + 0 <= high {
            n++
            mb -= less
            b = size > 0 ? mb * 1048576 / size : 0
            if (t > tmax) { tmax = t; tn = name }
            if (mb > mmax) { mmax = mb; mn = name }
            if (b > bmax) { bmax = b; bn = name }
            if (t > ms) slow = slow " " name
            if (bpb ? b > bpb : mb > 100) big = big " " name
        }
        END {
            printf "%d cases; slowest %s (%s); beyond the time:%s", n,
                   (tmax >= 1e9 ? "did not finish" : sprintf("%d ms", tmax)), tn, (slow ? slow : " none")
            if (bpb != "-")
                printf "; most memory %d MB (%s)%s; beyond the memory:%s", mmax, mn,
                       (bpb ? sprintf(", %.1f B/B (%s)", bmax, bn) : ""), (big ? big : " none")
            printf "\n"
        }' "${@:6}"
}

if section crafted-1mb "crafted files of 1 MB: 1 s and 100 MB beyond the pictures' pixels" && [ -n "${hostile:-}" ] && have hostile_inputs; then
    t=$SECONDS
    crafted one 120 | tee "$work/one"
    crafted picture 120 | tee "$work/picture"
    crafted sized 120 1048576 | tee "$work/sized"
    crafted open 120 1048576 | tee "$work/open"
    pixels=$(awk '$1 == "reference-budget-touched" {print $9}' "$work/picture")
    # Only the cases of many large pictures are read less the pictures' pixels.
    grep '^pictures-' "$work/picture" >"$work/pictures"
    grep -v '^pictures-\|^reference-budget' "$work/picture" >"$work/metafiles"
    echo "FIGURE crafted up to 2 MB, readers and drawings: $(summary -1 2097152 1000 0 0 "$work/one" "$work/metafiles" "$work/sized" "$work/open")"
    echo "FIGURE crafted 1 MB drawings shown, until the window answers: $(awk '$10 == "whole," {print $1, $2, $3, $4, "ms", 0, "cpu", "ms", $14}' "$work/open" | summary -1 2097152 1000 - 0 /dev/stdin)"
    echo "FIGURE crafted up to 2 MB, pictures, beyond their ${pixels:-?} MB of pixels: $(summary -1 2097152 1000 0 "${pixels:-0}" "$work/pictures")"
    echo "FIGURE crafted beyond 2 MB, in the list above (goal 10 s, 8 B/B): $(summary 2097152 1e12 10000 8 0 "$work/one")"
    echo "(pixels: reference-budget-touched, the machine's own cost of the picture budget's pixels)"
    echo "(exit -, $((SECONDS - t)) s)"
fi

if section saved-path "metafile saves that keep a path: linear" && [ -n "${hostile:-}" ] && have hostile_inputs; then
    t=$SECONDS
    for c in $(cases picture | grep saved-path); do
        echo "--- $c at 128 KB, 256 KB, 512 KB, 1 MB (time and memory should grow as the size does, no faster)"
        timeout 600 "$hostile" --linear "$c"
    done
    echo "(exit -, $((SECONDS - t)) s)"
fi

if section crafted-cap "files at the 512 MB cap: 10 s and 8 bytes a byte; sibling groups" && [ -n "${hostile:-}" ] && have hostile_inputs; then
    t=$SECONDS
    largest=$(awk '$1 == "largest" {print $2}' "$work/cases")
    crafted sized "$CAP_LIMIT" "$largest" | tee "$work/cap-sized"
    crafted open "$CAP_LIMIT" "$largest" | tee "$work/cap-open"
    echo "FIGURE cap, drawings read:  $(summary 2097152 1e12 10000 8 0 "$work/cap-sized")"
    echo "FIGURE cap, drawings shown: $(summary 2097152 1e12 10000 8 0 "$work/cap-open")"
    echo "FIGURE cap, drawings shown, until the window answers: $(awk '$10 == "whole," {print $1, $2, $3, $4, "ms", 0, "cpu", "ms", $14}' "$work/cap-open" | summary 2097152 1e12 10000 - 0 /dev/stdin)"
    echo "(a case that did not finish within $CAP_LIMIT s misses the 10 s goal; CAP_LIMIT=N gives it longer)"
    echo "FIGURE cap, sibling groups: $(grep -h sibling-groups "$work/cap-sized" "$work/cap-open" | tr -s ' ' | paste -sd ';')"
    echo "(exit -, $((SECONDS - t)) s)"
fi

echo
echo "end:      $(date -u '+%Y-%m-%d %H:%M UTC'), uptime: $(uptime)"
echo "total:    $(((SECONDS - started) / 60)) min $(((SECONDS - started) % 60)) s; output in $out"
# Until the copy is written whole.
exec >&- 2>&-
wait "$copying"
