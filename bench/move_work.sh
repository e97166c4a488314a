#!/usr/bin/env bash
# Counts the rules' work for each move played through the whole core (the user's move, the engine's reply
# and every view-state part sent to the page): move generations, legal-move lists, FEN readings and FEN
# writings. Runs bench/move_work/move_work.cpp under callgrind for two game lengths and reports the
# difference per half-move, so the start-up's own work drops out.
# Usage: bench/move_work.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
driver="$build/bench/quorvel_move_work"
[ -x "$driver" ] || { echo "missing $driver: build first" >&2; exit 1; }
command -v valgrind >/dev/null || tools/setup/install-deps.sh --bench
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# Calls per function over the whole run, from callgrind's uncompressed call records.
count_calls() {
  valgrind --tool=callgrind --callgrind-out-file="$out/run.$1" --compress-strings=no --compress-pos=no \
    "$driver" "$1" >/dev/null 2>"$out/log.$1"
  awk '/^cfn=/ { name = substr($0, 5); next }
       /^calls=/ { split($0, f, /[= ]/); calls[name] += f[2] }
       END { for (n in calls) print calls[n] "\t" n }' "$out/run.$1"
}

short=10
long=30
count_calls $short >"$out/short"
count_calls $long >"$out/long"
plies=$((2 * (long - short)))
report() {
  local label=$1 pattern=$2
  local a b
  a=$(grep -F -- "$pattern" "$out/short" | awk -F'\t' '{ s += $1 } END { print s + 0 }')
  b=$(grep -F -- "$pattern" "$out/long" | awk -F'\t' '{ s += $1 } END { print s + 0 }')
  awk -v l="$label" -v a="$a" -v b="$b" -v p="$plies" 'BEGIN { printf "  %-40s %6.2f per half-move\n", l, (b - a) / p }'
}
echo "Rules work per half-move played through the core (user move or engine reply, page parts included):"
report "move generations (generatePseudo)" "quorvel::chess::Position::generatePseudo("
report "legal-move lists (legalMoves)" "quorvel::chess::Position::legalMoves("
report "legal-move checks (hasLegalMove)" "quorvel::chess::Position::hasLegalMove("
report "FEN readings (readFen)" "quorvel::chess::readFen("
report "FEN writings (Position::fen)" "quorvel::chess::Position::fen["
