#!/usr/bin/env bash
# The branch edges of the program's own files that a harness reaches when it
# replays a corpus once (the libFuzzer build in build/fuzz):
#   fuzz/coverage.sh NAME [CORPUS]      (default: build/fuzz/work/NAME)
# FUZZ_BUILD names another libFuzzer build folder than build/fuzz.
# One line per file with any reached edge: edges reached, of all the file's
# edges, and of the edges of the functions reached (how deep the harness goes
# into the code it calls); then the totals.
set -euo pipefail
cd "$(dirname "$0")/.."
name=${1:?usage: fuzz/coverage.sh NAME [CORPUS]}
build=${FUZZ_BUILD:-build/fuzz}
corpus=${2:-$build/work/$name}
export ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen
"$build/fuzz/fuzz_$name" -runs=0 -print_coverage=1 "$corpus" 2>&1 | python3 -c '
import re, sys, collections
root = sys.argv[1] + "/"
files = collections.defaultdict(lambda: [0, 0, 0])
for line in sys.stdin:
    m = re.match(r"(UN)?COVERED_FUNC: hits: (\d+) edges: (\d+)/(\d+) .* (\S+):\d+$", line.strip())
    if not m or not m.group(5).startswith(root) or "/fuzz/" in m.group(5):
        continue
    f = files[m.group(5)[len(root):]]
    covered, total = int(m.group(3)), int(m.group(4))
    f[0] += covered
    f[1] += total
    if int(m.group(2)) > 0:
        f[2] += total
reached = {k: v for k, v in files.items() if v[0]}
def show(label, c, t, r):
    print(f"{label:44} {c:6} of {t:6} ({100 * c / max(t, 1):5.1f} %), of reached functions {r:6} ({100 * c / max(r, 1):5.1f} %)")
for k in sorted(reached):
    show(k, *reached[k])
show("all %d files reached" % len(reached), *[sum(v[i] for v in reached.values()) for i in range(3)])
' "$PWD"
