#!/usr/bin/env bash
# Replays every input the fuzzers know through its harness built for release
# (no sanitizers, as the program runs) and lists each one that takes over a
# second of processor time or adds over 100 MB at its peak, the budget of a
# file up to 1 MB:
#   fuzz/slow_check.sh [HARNESS...]      (default: every harness)
# The inputs: the checked-in corpus (fuzz/corpus/NAME), the fuzzers' working
# copies (build/fuzz/work/NAME) and their findings (build/fuzz/findings/NAME,
# the slow units fuzz/run.sh keeps among them). Builds fuzz_replay in
# build/bench, the benchmarks' release build (SLOW_BUILD names another
# folder). SLOW_MS and SLOW_MB change the limits; an input still running
# after SLOW_HANG seconds (60) is listed as such and stopped, one that
# crashes is listed too, and the replay goes on after it. Exits with 1 when
# anything is listed.
set -euo pipefail
cd "$(dirname "$0")/.."
all=(drawing base64 style palette font image metafile region settings)
harnesses=("${@:-${all[@]}}")
[ $# -gt 0 ] || harnesses=("${all[@]}")
build=${SLOW_BUILD:-build/bench}
limit_ms=${SLOW_MS:-1000}
limit_mb=${SLOW_MB:-100}
hang=${SLOW_HANG:-60}

launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVEL_BENCH=ON -DQUORVEL_TESTS=OFF \
  -DQUORVEL_SANITIZE=OFF -DQUORVEL_FUZZ=OFF "${launcher[@]}" >/dev/null
cmake --build "$build" -j "${JOBS:-4}" --target fuzz_replay >/dev/null
replay="$build/fuzz/fuzz_replay"
export QT_QPA_PLATFORM=offscreen QUORVEL_REPLAY_HANG="$hang"

row() { printf '%-9s %8s %8s %8s  %s\n' "$@"; }
row harness "cpu ms" "wall ms" "MB" input
replayed=0
listed=0
out=$(mktemp)
trap 'rm -f "$out"' EXIT
for h in "${harnesses[@]}"; do
  files=()
  for dir in "fuzz/corpus/$h" "build/fuzz/work/$h" "build/fuzz/findings/$h"; do
    [ -d "$dir" ] || continue
    while IFS= read -r -d '' f; do files+=("$f"); done < <(find "$dir" -maxdepth 1 -type f -print0 | sort -z)
  done
  next=0
  while [ "$next" -lt "${#files[@]}" ]; do
    status=0
    printf '%s\n' "${files[@]:next}" | "$replay" "$h" >"$out" 2>/dev/null || status=$?
    done_here=$(grep -cE '^(ok|unreadable) ' "$out" || true)
    replayed=$((replayed + done_here))
    while read -r cpu wall mb file; do
      row "$h" "$cpu" "$wall" "$mb" "$file"
      listed=$((listed + 1))
    done < <(awk -v ms="$limit_ms" -v mb="$limit_mb" '
      $1 == "ok" && ($2 > ms || $4 > mb) { f = $0; sub(/^ok [^ ]+ [^ ]+ [^ ]+ /, "", f); print $2, $3, $4, f }
      $1 == "unreadable" { f = $0; sub(/^unreadable /, "", f); print "unreadable", "-", "-", f }' "$out")
    if [ "$status" -eq 0 ]; then
      next=${#files[@]}
      continue
    fi
    # The replay ended early: the file after the last one done stopped it.
    culprit=${files[next + done_here]}
    if grep -q '^hang ' "$out"; then
      row "$h" "over ${hang} s" "-" "-" "$culprit"
    else
      row "$h" "crashed" "-" "-" "$culprit"
    fi
    replayed=$((replayed + 1))
    listed=$((listed + 1))
    next=$((next + done_here + 1))
  done
done
echo "$replayed inputs replayed; $listed over $limit_ms ms of processor time or $limit_mb MB, or stopped"
[ "$listed" -eq 0 ]
