#!/usr/bin/env bash
# Installs what is missing on a Debian 12 machine, builds Quorvel and then
#   run   starts the editor (release build), or
#   test  builds the test suites with AddressSanitizer and UndefinedBehaviorSanitizer and runs them.
set -euo pipefail
mode=${1:-run}
cd "$(dirname "$0")/.."

. scripts/packages.sh
# The tests read our files with other programs: libwmf-bin (with the fonts-urw-base35 it draws
# text with), emf2svg, poppler-utils and imagemagick; locales brings what localedef needs to
# build the locale with a decimal comma that the number tests run under.
install_missing "${build_packages[@]}" "${program_packages[@]}" libgtest-dev \
                libwmf-bin fonts-urw-base35 emf2svg poppler-utils imagemagick locales

jobs=$(nproc)
case "$mode" in
  run)
    cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVEL_TESTS=OFF
    cmake --build build/release -j "$jobs"
    if [ "$(id -u)" -eq 0 ]; then
      echo "Note: starting the editor as root. Run this script as your own user instead; it asks sudo for the install." >&2
    fi
    exec build/release/app/quorvel "${@:2}"
    ;;
  test)
    cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUORVEL_SANITIZE=ON
    cmake --build build/test -j "$jobs"
    # Qt keeps allocations for the life of the process: leak reports would be noise.
    export ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    export QT_QPA_PLATFORM=offscreen
    ctest --test-dir build/test -j "$jobs" --output-on-failure --timeout 300
    ;;
  *)
    echo "usage: $0 run|test" >&2; exit 2 ;;
esac
