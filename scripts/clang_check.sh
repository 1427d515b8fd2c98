#!/usr/bin/env bash
# Compiles the program's sources, the fuzzing harnesses among them, with clang
# without generating code: the test command builds with GCC only, and a source
# that only GCC accepts would break the fuzzing build. The test suites are
# left out: they are built with GCC alone. Installs clang, and the sanitizers'
# headers the fuzzing flags bring in, when they are missing; exits non-zero
# when clang rejects a source. JOBS sets how many run at once.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
install_missing "${build_packages[@]}" clang libclang-rt-dev

# Configured as fuzz/run.sh configures, for the same flags; no build: only
# the compile commands are used.
build=build/clang-check
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEL_FUZZ=ON \
  -DQUORVEL_TESTS=OFF >/dev/null

# One compile command a line, of the sources in the checkout (moc's output,
# which the build makes, aside). CMake writes each command on a line of its
# own; its only escapes are of quotes and backslashes.
commands=$(sed -n 's/^ *"command": "\(.*\)",$/\1/p' "$build/compile_commands.json" |
  grep -v -E ' -c [^ ]*(_autogen|/tests)/[^ ]*$' | sed -e 's/\\"/"/g' -e 's/\\\\/\\/g' || true)
count=$(grep -c . <<<"$commands" || true)
[ "$count" -gt 0 ] || { echo "clang_check: no compile commands found in $build" >&2; exit 1; }

cd "$build"
# Qt's and the standard library's headers make most of the parse of every
# source: parsed once into a precompiled header, they are read from it. It
# comes before each source's own includes, which then add nothing (they all
# have include guards). It is built with the flags that the sources share;
# a harness's command adds only a define of its own. The templates the
# headers use are instantiated in it too, not again in every source.
cat >precompiled.h <<'END'
#include <QtWidgets/QtWidgets>
#include <QtPrintSupport/QtPrintSupport>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>
END
shared=$(grep -v -m 1 QUORVEL_FUZZ_ENTRY <<<"$commands" | sed 's/ -o [^ ]* -c [^ ]*$//')
eval "$shared -fpch-instantiate-templates -x c++-header precompiled.h -o precompiled.h.pch"

if printf '%s\n' "$commands" |
  xargs -d '\n' -n 1 -P "${JOBS:-$(nproc)}" sh -c 'eval "$1 -fsyntax-only -include-pch precompiled.h.pch"' clang_check; then
  echo "clang accepts all $count sources"
else
  echo "clang rejects a source (see above)" >&2
  exit 1
fi
