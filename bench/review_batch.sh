#!/usr/bin/env bash
# quorvel review of 20 games with two engines side by side (--jobs 2) against one engine (--jobs 1), on
# two processors: the wall time of each run and the speed-up (the goal is at least 1.7x). Then the same
# games through GNU parallel, two `quorvel review -` filters over blocks of games (as across machines).
# Usage: bench/review_batch.sh BUILD_DIR   (REVIEW_BENCH_DEPTH=N changes the depth, 10 by default)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
shared=${QUORVEL_SHARED_DIR:-../shared}
depth=${REVIEW_BENCH_DEPTH:-10}
quorvel="$build/tools/cli/quorvel"
[ -x "$quorvel" ] || { echo "review_batch: $quorvel is not built" >&2; exit 1; }

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# The first 20 games of the sample.
awk '/^\[Event /{ if (++games > 20) exit } { print }' "$shared/data/pgn/lichess-sample.pgn" >"$out/games.pgn"

# Two processors, also on a larger machine.
pin=()
if command -v taskset >/dev/null 2>&1 && [ "$(nproc)" -gt 2 ]; then pin=(taskset -c 0,1); fi

seconds() {
  local start end
  start=$(date +%s.%N)
  "${pin[@]}" "$quorvel" review "$out/games.pgn" --depth "$depth" --jobs "$1" -o "$out/jobs$1.pgn" 2>/dev/null || true
  end=$(date +%s.%N)
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.2f", e - s }'
}

filtered() {
  local start end
  start=$(date +%s.%N)
  "${pin[@]}" parallel --will-cite --pipe --recstart '[Event ' --keep-order --block 10k -j 2 \
    "$quorvel" review - --depth "$depth" <"$out/games.pgn" >"$out/parallel.pgn" 2>/dev/null || true
  end=$(date +%s.%N)
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.2f", e - s }'
}

one=$(seconds 1)
two=$(seconds 2)
same=$(cmp -s "$out/jobs1.pgn" "$out/jobs2.pgn" && echo "same output" || echo "OUTPUTS DIFFER")
awk -v one="$one" -v two="$two" -v depth="$depth" -v same="$same" 'BEGIN {
  printf "review_batch (20 games, depth %d): --jobs 1 %.2f s, --jobs 2 %.2f s, speed-up %.2fx (goal 1.70x), %s\n",
         depth, one, two, one / two, same
}'
if command -v parallel >/dev/null 2>&1; then
  par=$(filtered)
  same=$(cmp -s "$out/jobs1.pgn" "$out/parallel.pgn" && echo "same output" || echo "OUTPUTS DIFFER")
  awk -v one="$one" -v par="$par" -v same="$same" 'BEGIN {
    printf "review_batch: GNU parallel, 2 filters over blocks of games %.2f s, speed-up %.2fx, %s\n",
           par, one / par, same
  }'
fi
