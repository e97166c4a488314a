#!/usr/bin/env bash
# Builds the seed corpus of every fuzz target in OUT/<target>/: the committed seeds, regression inputs and
# the corpus earlier campaigns minimised (fuzz/corpus/), plus inputs made from the shared data (perft
# positions, the PGN sample, the opening list).
# Usage: tools/fuzz/make_corpus.sh OUT [SHARED_DATA_DIR]
set -euo pipefail

here=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:?usage: make_corpus.sh OUT [SHARED_DATA_DIR]}
data=${2:-$here/../shared/data}
targets=(fen move_text pgn share_link stored_game settings archive uci_line engine_controller bridge bridge_message
         online_import explorer_pgn)

for target in "${targets[@]}"; do
  mkdir -p "$out/$target"
  for folder in "$here/fuzz/seeds/$target" "$here/fuzz/regressions/$target" "$here/fuzz/corpus/$target"; do
    [ -d "$folder" ] && find "$folder" -maxdepth 1 -type f ! -name '.*' -exec cp -t "$out/$target/" {} +
  done
done

# Every message of the bridge's seeds on its own, for the message decoder.
find "$out/bridge" -maxdepth 1 -type f -print0 | xargs -0 -r awk -v out="$out/bridge_message" \
  'NF { file = out "/line-" ++n; printf "%s", $0 > file; close(file) }'

if [ ! -d "$data" ]; then
  echo "no shared data in $data: committed seeds only" >&2
  exit 0
fi

# FENs of the perft suites (every 4th line of the Chess960 one), one per file.
if [ -d "$data/perft" ]; then
  awk -F' ;' -v out="$out/fen" '!/^#/ && NF { if (FILENAME ~ /fischer/ && FNR % 4) next; print $1 > (out "/perft-" ++n); close(out "/perft-" n) }' \
    "$data"/perft/*.epd
fi

# Opening lines as a FEN line and one SAN move per line (every 10th row), for the move reader.
if [ -f "$data/openings.tsv" ]; then
  awk -F'\t' -v out="$out/move_text" 'NR > 1 && NR % 10 == 0 {
      gsub(/\r/, "", $3); file = out "/opening-" NR
      print "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1" > file
      n = split($3, words, " ")
      for (i = 1; i <= n; i++) if (words[i] !~ /^[0-9]+\.$/) print words[i] > file
      close(file) }' "$data/openings.tsv"
fi

# Every fourth game of the PGN sample on its own for the PGN reader; the first ones also as a Lichess
# user's games for the online import.
if [ -f "$data/pgn/lichess-sample.pgn" ]; then
  awk -v out="$out/pgn" '/^\[Event / { if (file) close(file); file = (++games % 4 == 1) ? out "/sample-" games : "" }
      file { print > file }' "$data/pgn/lichess-sample.pgn"
  # The explorer reads whole files: blocks of ten sample games.
  awk -v out="$out/explorer_pgn" '/^\[Event / { if (++games % 10 == 1) { if (file) close(file); file = out "/sample-" games } }
      { print > file }' "$data/pgn/lichess-sample.pgn"
  for piece in $(ls "$out/pgn" | grep '^sample-' | head -20); do
    { printf 'anna\nlichess\n10\n200\n'; cat "$out/pgn/$piece"; } > "$out/online_import/lichess-$piece"
  done
fi
echo "corpus in $out: $(for t in "${targets[@]}"; do printf '%s %s  ' "$t" "$(ls "$out/$t" | wc -l)"; done)"
