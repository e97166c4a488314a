#!/usr/bin/env bash
# quorvel review of 20 games with two engines side by side (--jobs 2) against one engine (--jobs 1), on
# two processors: the wall time of each run and the speed-up (the goal is at least 1.7x). Then the same
# games through GNU parallel, two `quorvel review -` filters over blocks of games (as across machines).
# Each run also gives its processor time (the command and its engines), which splits a speed-up short of
# 2x in two: the engines needing more processor time for the same searches when two run at once (the
# machine), and processors left idle (waits, an engine without a game at the end).
# Usage: bench/review_batch.sh BUILD_DIR   (REVIEW_BENCH_DEPTH=N changes the depth, 10 by default)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
shared=${QUORVEL_SHARED_DIR:-../shared}
depth=${REVIEW_BENCH_DEPTH:-10}
quorvel="$build/tools/cli/quorvel"
[ -x "$quorvel" ] || { echo "review_batch: $quorvel is not built" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "review_batch: /usr/bin/time is missing (Debian's time)" >&2; exit 1; }

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# The first 20 games of the sample.
awk '/^\[Event /{ if (++games > 20) exit } { print }' "$shared/data/pgn/lichess-sample.pgn" >"$out/games.pgn"

# Two processors, also on a larger machine.
pin=()
if command -v taskset >/dev/null 2>&1 && [ "$(nproc)" -gt 2 ]; then pin=(taskset -c 0,1); fi

# "wall cpu" in seconds; the run's own messages are dropped.
timed() {
  local label=$1
  shift
  /usr/bin/time -f "%e %U %S" -o "$out/$label.time" "$@" 2>/dev/null || true
  awk '{ printf "%.2f %.2f", $1, $2 + $3 }' "$out/$label.time"
}

one=$(timed jobs1 "${pin[@]}" "$quorvel" review "$out/games.pgn" --depth "$depth" --jobs 1 -o "$out/jobs1.pgn")
two=$(timed jobs2 "${pin[@]}" "$quorvel" review "$out/games.pgn" --depth "$depth" --jobs 2 -o "$out/jobs2.pgn")
same=$(cmp -s "$out/jobs1.pgn" "$out/jobs2.pgn" && echo "same output" || echo "OUTPUTS DIFFER")
read -r oneWall oneCpu <<<"$one"
read -r twoWall twoCpu <<<"$two"
awk -v w1="$oneWall" -v c1="$oneCpu" -v w2="$twoWall" -v c2="$twoCpu" -v depth="$depth" -v same="$same" 'BEGIN {
  printf "review_batch (20 games, depth %d): --jobs 1 %.2f s, --jobs 2 %.2f s, speed-up %.2fx (goal 1.70x), %s\n",
         depth, w1, w2, w1 / w2, same
  printf "review_batch: processor time %.2f s with one engine, %.2f s with two (x%.3f); processors busy %.1f%% of 1, %.1f%% of 2\n",
         c1, c2, c2 / c1, 100 * c1 / w1, 100 * c2 / (2 * w2)
}'
if command -v parallel >/dev/null 2>&1; then
  /usr/bin/time -f "%e %U %S" -o "$out/parallel.time" "${pin[@]}" parallel --will-cite --pipe --recstart '[Event ' \
    --keep-order --block 10k -j 2 "$quorvel" review - --depth "$depth" <"$out/games.pgn" >"$out/parallel.pgn" \
    2>/dev/null || true
  read -r parWall parCpu <<<"$(awk '{ printf "%.2f %.2f", $1, $2 + $3 }' "$out/parallel.time")"
  same=$(cmp -s "$out/jobs1.pgn" "$out/parallel.pgn" && echo "same output" || echo "OUTPUTS DIFFER")
  awk -v w1="$oneWall" -v wp="$parWall" -v cp="$parCpu" -v same="$same" 'BEGIN {
    printf "review_batch: GNU parallel, 2 filters over blocks of games %.2f s, speed-up %.2fx, processor time %.2f s, %s\n",
           wp, w1 / wp, cp, same
  }'
fi
