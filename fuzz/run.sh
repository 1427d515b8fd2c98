#!/usr/bin/env bash
# Fuzzes the readers of outside data for a given time:
#   fuzz/run.sh SECONDS [HARNESS...]      (default: every harness)
# Builds the libFuzzer programs with clang in build/fuzz (installing clang and
# its fuzzing runtime when they are missing), then runs the harnesses side by
# side, as many at once as there are cores (or JOBS). Each starts from its checked-in
# corpus (fuzz/corpus/NAME) and grows a working copy in build/fuzz/work/NAME;
# findings land in build/fuzz/findings/NAME and the log in build/fuzz/logs.
# A finding's minimised input belongs in fuzz/corpus/NAME once it is mended,
# where the test suite replays it. Open-ended fuzzing never runs in CI.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:?usage: fuzz/run.sh SECONDS [HARNESS...]}
shift
all=(drawing base64 style palette font image metafile region settings)
harnesses=("${@:-${all[@]}}")
[ $# -gt 0 ] || harnesses=("${all[@]}")

if ! command -v clang++ >/dev/null || ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends clang libclang-rt-dev \
    || DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends clang libclang-rt-14-dev
fi

build=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEL_FUZZ=ON -DQUORVEL_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target $(printf 'fuzz_%s ' "${harnesses[@]}")

# Qt keeps allocations for the life of the process: leak reports would be noise.
export ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen
mkdir -p "$build/logs"
jobs=${JOBS:-$(nproc)}
pids=()
for h in "${harnesses[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do sleep 1; done
  mkdir -p "$build/work/$h" "$build/findings/$h"
  # Inputs up to 64 KiB; one allocation beyond 256 MiB, 2 GiB in all or 25 s
  # for one input count as findings: a small file must stay cheap. (The
  # sanitizers make pixel loops some 25 times slower: 25 s here is about the
  # one second a file may take in the program.)
  "$build/fuzz/fuzz_$h" "$build/work/$h" "fuzz/corpus/$h" \
    -max_total_time="$seconds" -max_len=65536 -timeout=25 -rss_limit_mb=2048 -malloc_limit_mb=256 \
    -artifact_prefix="$build/findings/$h/" -print_final_stats=1 >"$build/logs/$h.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" || { echo "${harnesses[$i]}: finding, see $build/logs/${harnesses[$i]}.log"; status=1; }
done
for h in "${harnesses[@]}"; do
  echo "$h: $(grep -E '^#[0-9]+.*(DONE|cov:)' "$build/logs/$h.log" | tail -1)"
done
exit $status
