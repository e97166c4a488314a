#!/usr/bin/env bash
# The explorer's index over 100,000 games: the 438-game sample repeated into one PGN file (about 230 MB,
# in a temporary folder), read into an index, then positions looked up with the index out of the page
# cache. Goals: 20,000 games a second or more, a lookup under 10 ms, under 100 bytes per half-move.
# Usage: bench/explorer_bench.sh BUILD_DIR   (EXPLORER_BENCH_GAMES=N changes the number of games)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
shared=${QUORVEL_SHARED_DIR:-../shared}
games=${EXPLORER_BENCH_GAMES:-100000}
bench="$build/bench/quorvel_explorer_bench"
[ -x "$bench" ] || { echo "explorer_bench: $bench is not built" >&2; exit 1; }

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
sample="$shared/data/pgn/lichess-sample.pgn"
per=$(grep -c '^\[Event ' "$sample")
for _ in $(seq 1 $(((games + per - 1) / per))); do
  cat "$sample"
  echo
done >"$out/games.pgn"
"$bench" "$out/games.pgn" "$out/games.sqlite"
