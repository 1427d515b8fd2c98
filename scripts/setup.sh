#!/usr/bin/env bash
# Installs what is missing on a Debian 12 machine, builds Quorvel and then
#   run   starts the editor (release build), or
#   test  builds the test suites with AddressSanitizer and UndefinedBehaviorSanitizer and runs them.
set -euo pipefail
mode=${1:-run}
cd "$(dirname "$0")/.."

# libjemalloc-dev is the allocator the program is linked with; fonts-dejavu-core draws Verdana.
# The rest is for the tests, which read our files with other programs: libwmf-bin (with the
# fonts-urw-base35 it draws text with), emf2svg, poppler-utils and imagemagick.
packages=(cmake ninja-build g++ libgtest-dev qt6-base-dev qt6-image-formats-plugins
          libgif-dev libjemalloc-dev fonts-liberation2 fonts-dejavu-core fonts-wine
          libwmf-bin fonts-urw-base35 emf2svg poppler-utils imagemagick)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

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
