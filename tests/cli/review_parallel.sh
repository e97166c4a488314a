#!/usr/bin/env bash
# quorvel review as a filter: GNU parallel cuts a 40-game file into blocks of whole games, reviews the
# blocks side by side and puts their outputs back in order. Since every game is reviewed from a cleared
# engine, the result must be the plain run's, game for game. Depth 6, Debian's stockfish (one thread).
# Usage: review_parallel.sh QUORVEL SHARED_DIR
set -euo pipefail
quorvel=$1
shared=$2
engine=/usr/games/stockfish
command -v parallel >/dev/null || { echo "GNU parallel is missing (tools/setup/install-deps.sh installs it)" >&2; exit 1; }
[ -x "$engine" ] || { echo "$engine is missing (tools/setup/install-deps.sh installs it)" >&2; exit 1; }

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
awk '/^\[Event /{ if (++games > 40) exit } { print }' "$shared/data/pgn/lichess-sample.pgn" >"$out/games.pgn"
review=("$quorvel" review - --depth 6 --engine "$engine")

"${review[@]}" <"$out/games.pgn" >"$out/plain.pgn"
parallel --will-cite --pipe --recstart '[Event ' --keep-order --block 20k -j 2 "${review[@]}" \
  <"$out/games.pgn" >"$out/split.pgn"

blocks=$(parallel --will-cite --pipe --recstart '[Event ' --block 20k -j 2 grep -c -F '[Event ' <"$out/games.pgn" | wc -l)
[ "$blocks" -gt 1 ] || { echo "the file was not split ($blocks block)" >&2; exit 1; }
# One file per game, numbered in order, for each output.
split_games() { awk -v dir="$1" '/^\[Event /{ n++ } { print > (dir "/" n ".pgn") }' "$2"; }
mkdir "$out/a" "$out/b"
split_games "$out/a" "$out/plain.pgn"
split_games "$out/b" "$out/split.pgn"
count=$(ls "$out/a" | wc -l)
[ "$count" -eq 40 ] || { echo "the plain run wrote $count games, not 40" >&2; exit 1; }
for n in $(seq 1 40); do
  cmp -s "$out/a/$n.pgn" "$out/b/$n.pgn" || { echo "game $n differs between the plain and the split run" >&2; diff "$out/a/$n.pgn" "$out/b/$n.pgn" | head -20 >&2; exit 1; }
done
[ "$(ls "$out/b" | wc -l)" -eq 40 ] || { echo "the split run wrote another number of games" >&2; exit 1; }
cmp -s "$out/plain.pgn" "$out/split.pgn" || { echo "the outputs differ between games" >&2; exit 1; }
echo "40 games in $blocks blocks: the split run equals the plain one"
