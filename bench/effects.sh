#!/bin/sh
# Builds the release benchmark of the bitmap effects and runs it beside
# GraphicsMagick and ImageMagick, installing Debian's graphicsmagick and
# imagemagick first when they are missing, pinned to one core (CORE, by
# default the last one) so that both sides run on the same core one at a time.
# Arguments are passed to the benchmark (e.g. --size 2048 --rounds 9 --ids 1,3).
set -eu
cd "$(dirname "$0")/.."

has_im() {
    for p in magick convert-im6.q16 convert; do
        command -v "$p" >/dev/null 2>&1 && "$p" -version 2>/dev/null | head -n 1 | grep -q ImageMagick && return 0
    done
    return 1
}

missing=""
command -v gm >/dev/null 2>&1 || missing="$missing graphicsmagick"
has_im || missing="$missing imagemagick"
if [ -n "$missing" ]; then
    if [ "$(id -u)" -eq 0 ]; then as_root=""; else as_root="sudo"; fi
    # shellcheck disable=SC2086
    $as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y $missing ||
        { $as_root apt-get update && $as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y $missing; }
fi

cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVEL_BENCH=ON -DQUORVEL_TESTS=OFF
cmake --build build/bench -j"${JOBS:-3}" --target bench_effects

core="${CORE:-$(($(nproc) - 1))}"
# One thread for the other programs as well as for us; the effects run on the calling thread anyway.
OMP_NUM_THREADS=1 MAGICK_THREAD_LIMIT=1 QT_QPA_PLATFORM=offscreen exec taskset -c "$core" build/bench/bench/bench_effects "$@"
