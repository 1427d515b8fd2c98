#!/usr/bin/env bash
# Fuzzes the readers of outside data for a given time:
#   fuzz/run.sh SECONDS [HARNESS...]      (default: every harness)
# Builds the libFuzzer programs with clang in build/fuzz (installing clang, its
# fuzzing runtime and what the program needs when they are missing), then runs
# the harnesses side by side, as many at once as there are cores (or JOBS).
# Each starts from its checked-in corpus (fuzz/corpus/NAME) and grows a
# working copy in build/fuzz/work/NAME; findings land in
# build/fuzz/findings/NAME and the log in build/fuzz/logs.
# A finding's minimised input belongs in fuzz/corpus/NAME once it is mended,
# where the test suite replays it. Open-ended fuzzing never runs in CI.
# An input of a second or more that is the slowest yet is written to the
# findings as slow-unit-*; the sanitizers make everything far slower than the
# program is, so fuzz/slow_check.sh replays them (and the working copy) in a
# release build to say which really are.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:?usage: fuzz/run.sh SECONDS [HARNESS...]}
shift
all=(drawing base64 style palette font image metafile region settings)
harnesses=("${@:-${all[@]}}")
[ $# -gt 0 ] || harnesses=("${all[@]}")

. scripts/packages.sh
install_missing "${build_packages[@]}" "${program_packages[@]}" clang libclang-rt-dev

build=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEL_FUZZ=ON -DQUORVEL_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target $(printf 'fuzz_%s ' "${harnesses[@]}")

# Qt keeps allocations for the life of the process: leak reports would be noise.
export ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen
mkdir -p "$build/logs"
jobs=${JOBS:-$(nproc)}

# The longest input each harness is given, in bytes. A file up to 1 MB must
# open (or be refused) within a second and 100 MB, and the costly cases need
# room: a drawing with large pictures, thousands of groups or long paths, a
# picture or metafile whose few records fill millions of pixels.
max_len() {
  case $1 in
    # Whole files the user opens or imports.
    drawing | image | metafile) echo 1048576 ;;
    # Parts of a drawing (a path record, an embedded picture's text): they
    # can be as long as the drawing that holds them.
    style | base64) echo 1048576 ;;
    # A palette file: 32,767 colours, the most it holds, take about 430 KB,
    # and the readers go through the whole file whatever its count says.
    palette) echo 1048576 ;;
    # A font's directory of 65,535 tables (1 MB) and a name table of 32,767
    # records with their strings (about 500 KB) may both stand in one file.
    font) echo 2097152 ;;
    # Region data: 65,534 rectangles of 16 bytes, enough for the staircases
    # and single-pixel rows that make regions costly.
    region) echo 1048576 ;;
    # The settings file is the program's own and a few KB long, but it is
    # read at every start whatever it holds.
    settings) echo 1048576 ;;
    *) echo 1048576 ;;
  esac
}

pids=()
for h in "${harnesses[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do sleep 1; done
  mkdir -p "$build/work/$h" "$build/findings/$h"
  # One allocation beyond 256 MiB, 2 GiB in all or 25 s for one input count
  # as findings (crash, oom, timeout). The sanitizers make pixel loops some
  # 25 times slower: 25 s here is about the one second a file may take in the
  # program, and inputs of a second or more are kept as slow units for the
  # release check. -len_control=0 tries long inputs from the start: by default
  # libFuzzer grows them from the corpus's longest a few bytes at a time and
  # never gets near max_len in a run of minutes.
  "$build/fuzz/fuzz_$h" "$build/work/$h" "fuzz/corpus/$h" \
    -max_total_time="$seconds" -max_len="$(max_len "$h")" -len_control=0 -timeout=25 -report_slow_units=1 \
    -rss_limit_mb=2048 -malloc_limit_mb=256 \
    -artifact_prefix="$build/findings/$h/" -print_final_stats=1 >"$build/logs/$h.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" || { echo "${harnesses[$i]}: finding, see $build/logs/${harnesses[$i]}.log"; status=1; }
done
for h in "${harnesses[@]}"; do
  echo "$h: $(grep -E '^#[0-9]+.*(DONE|cov:)' "$build/logs/$h.log" | tail -1)"
  slow=$(find "$build/findings/$h" -name 'slow-unit-*' | wc -l)
  [ "$slow" -eq 0 ] || echo "$h: $slow slow units in $build/findings/$h (check them with fuzz/slow_check.sh $h)"
done
exit $status
