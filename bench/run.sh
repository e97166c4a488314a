#!/usr/bin/env bash
# Runs our benchmarks and the JavaScript baselines in one go and prints rates and ratios.
# Rates use CPU time on both sides, so a busy machine skews neither. Usage: bench/run.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

"$build/bench/quorvel_bench" --benchmark_out="$out/ours.json" --benchmark_out_format=json
for script in bench/js/perft_chessjs.mjs bench/js/pgn_baseline.mjs; do
  [ -f "$script" ] || continue
  node "$script" >>"$out/baseline.jsonl"
done
echo
node bench/js/compare.mjs "$out/ours.json" bench/pairs.json "$out/baseline.jsonl"

# The pictures and the online import list; the GIF against a published server-side renderer's figure of
# about 60 ms for 93 frames (compared per frame, since our game has another length).
node bench/pictures_report.mjs "$out/ours.json"
# The engine through our process channel: stop latency and threaded against single-threaded speed.
if [ -x "$build/bench/quorvel_engine_bench" ]; then
  echo
  "$build/bench/quorvel_engine_bench"
fi
# The engine's think times against a clock, with and without the move-time bound.
if [ -x "$build/bench/quorvel_think_time_bench" ]; then
  echo
  "$build/bench/quorvel_think_time_bench"
fi
# The full review's own cost against the engine's search time.
if [ -x "$build/bench/quorvel_review_bench" ]; then
  echo
  "$build/bench/quorvel_review_bench"
fi

# The explorer's index over 100,000 games: reading speed, memory, size and cold lookups.
if [ -x "$build/bench/quorvel_explorer_bench" ]; then
  echo
  bench/explorer_bench.sh "$build"
fi

# quorvel review of 20 games: two engines side by side against one.
if [ -x "$build/tools/cli/quorvel" ]; then
  echo
  bench/review_batch.sh "$build"
fi

# The window: start-up under a virtual display and the latency of a move on the board.
if [ -x "$build/host/app/quorvel-gui" ]; then
  echo
  node bench/window/startup.mjs "$build" "${QUORVEL_SHARED_DIR:-../shared}"
  node bench/window/move_latency.mjs "$build"
  node bench/window/idle_cpu.mjs "$build"
  node bench/window/idle_cpu.mjs "$build" --analysing
  node --experimental-websocket --no-warnings bench/window/analysis_latency.mjs "$build"
  node bench/window/moves_tab.mjs "$build" "${QUORVEL_SHARED_DIR:-../shared}"
  node bench/window/memory.mjs "$build" "${QUORVEL_SHARED_DIR:-../shared}"
fi
