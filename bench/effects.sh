#!/bin/sh
# Builds the release benchmark of the bitmap effects and runs it beside
# GraphicsMagick, installing Debian's graphicsmagick first when it is missing.
# Arguments are passed to the benchmark (e.g. --size 2048 --repeat 5 --ids 1,3).
set -eu
cd "$(dirname "$0")/.."

if ! command -v gm >/dev/null 2>&1; then
    if [ "$(id -u)" -eq 0 ]; then as_root=""; else as_root="sudo"; fi
    $as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y graphicsmagick ||
        { $as_root apt-get update && $as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y graphicsmagick; }
fi

cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVEL_BENCH=ON -DQUORVEL_TESTS=OFF
cmake --build build/bench -j"${JOBS:-3}" --target bench_effects

# One thread for gm as well as for us; the effects run on the calling thread anyway.
OMP_NUM_THREADS=1 QT_QPA_PLATFORM=offscreen exec build/bench/bench/bench_effects "$@"
