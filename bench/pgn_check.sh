#!/usr/bin/env bash
# `quorvel pgn check` from the shell against chessops under node on a large file (the PGN sample twenty
# times over): whole-process CPU time (user + system), start-up and page faults included, best of five
# alternating runs each.
# Usage: bench/pgn_check.sh [BUILD_DIR] [SAMPLE]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
sample=${2:-../shared/data/pgn/lichess-sample.pgn}
cli="$build/tools/cli/quorvel"
[ -x "$cli" ] || { echo "missing $cli: build first" >&2; exit 1; }
big=$(mktemp --suffix=.pgn)
trap 'rm -f "$big"' EXIT
for _ in $(seq 20); do cat "$sample"; printf '\n'; done >"$big"

cpu() { /usr/bin/time -f '%U %S' "$@" 2>&1 >/dev/null | tail -1 | awk '{ print $1 + $2 }'; }
best_ours=999 best_theirs=999
for _ in 1 2 3 4 5; do
  ours=$(cpu "$cli" pgn check "$big")
  theirs=$(cpu node bench/js/pgn_check_chessops.mjs "$big")
  best_ours=$(awk -v a="$best_ours" -v b="$ours" 'BEGIN { print (b < a ? b : a) }')
  best_theirs=$(awk -v a="$best_theirs" -v b="$theirs" 'BEGIN { print (b < a ? b : a) }')
done
games=$("$cli" pgn check "$big" | grep -o '[0-9]*' | head -1)
echo "file: $(du -h "$big" | cut -f1), $games games"
awk -v o="$best_ours" -v t="$best_theirs" -v g="$games" 'BEGIN {
  printf "quorvel pgn check: %.2f s CPU (%.0f games/s)\n", o, g / o
  printf "chessops (node):   %.2f s CPU (%.0f games/s)\n", t, g / t
  printf "ratio: %.1fx\n", t / o }'
