#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer in
# build-fuzz/, builds their seed corpus and runs each target in turn for SECONDS seconds.
# Usage: tools/fuzz/run.sh [SECONDS] [TARGET...]   (default 60 seconds, every target)
# NO_BUILD=1 runs the targets as they are built already.
# CPU_SECONDS=N runs each target again (SECONDS at a time) until its runs have used N seconds of CPU: on a
# shared machine a target gets less CPU than the seconds it runs. Run under `nice -n 19` there.
# MERGE=1 then minimises what the campaign found into fuzz/corpus/<target>/ (kept in the repository).
# Findings (crash-*, timeout-*, oom-*, leak-*) land in build-fuzz/findings/<target>/; a fixed finding is
# kept in fuzz/regressions/<target>/, which the normal build's tests replay.
set -uo pipefail

here=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-60}
shift || true
build=${BUILD_DIR:-$here/build-fuzz}
jobs=${JOBS:-2}
all_targets=(fen move_text pgn share_link stored_game settings archive uci_line engine_controller bridge
             bridge_message online_import explorer_pgn)
if [ $# -gt 0 ]; then targets=("$@"); else targets=("${all_targets[@]}"); fi

# The longest input worth trying per target, and its dictionary.
declare -A max_len=([fen]=256 [move_text]=2048 [pgn]=8192 [share_link]=8192 [stored_game]=16384
                    [settings]=4096 [archive]=16384 [uci_line]=4096 [engine_controller]=8192 [bridge]=8192
                    [bridge_message]=4096 [online_import]=16384 [explorer_pgn]=8192)
declare -A dict=([pgn]=pgn [explorer_pgn]=pgn [share_link]=pgn [move_text]=pgn [uci_line]=uci [engine_controller]=uci
                 [bridge]=bridge [bridge_message]=bridge [stored_game]=json [settings]=json [archive]=json
                 [online_import]=json)

if [ -z "${NO_BUILD:-}" ]; then
  if ! command -v clang++ >/dev/null; then
    echo "clang++ is missing: run tools/setup/install-deps.sh --fuzz" >&2
    exit 1
  fi
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  flags="-O1 -gline-tables-only -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer"
  flags+=" -fno-sanitize-recover=undefined"
  CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Fuzz -DQUORVEL_FUZZ=ON \
    -DQUORVEL_BENCH=OFF "${launcher[@]}" "-DCMAKE_CXX_FLAGS=$flags" >/dev/null || exit 1
  cmake --build "$build" -j "$jobs" --target "${targets[@]/#/fuzz_}" || exit 1
fi

"$here/tools/fuzz/make_corpus.sh" "$build/corpus" >/dev/null
# The seeds alone, to tell what a campaign added to them.
rm -rf "$build/seeds"
"$here/tools/fuzz/make_corpus.sh" "$build/seeds" >/dev/null

# User and system time of this shell's finished children, in clock ticks: the CPU a target run used,
# which on a shared machine is less than the seconds it ran.
children_cpu_ticks() {
  awk '{ print $16 + $17 }' /proc/$$/stat
}

summary=()
total_findings=0
for target in "${targets[@]}"; do
  findings="$build/findings/$target"
  mkdir -p "$findings"
  log="$build/logs/$target.log"
  mkdir -p "$(dirname "$log")"
  options=(-max_total_time="$seconds" -max_len="${max_len[$target]:-8192}" -rss_limit_mb=2048 -timeout=20
           -artifact_prefix="$findings/" -print_final_stats=1)
  [ -n "${dict[$target]:-}" ] && options+=(-dict="$here/fuzz/dicts/${dict[$target]}.dict")
  echo "== $target: ${seconds}s"
  started=$(date +%s)
  cpu_before=$(children_cpu_ticks)
  marker=$(mktemp)
  : >"$log"
  runs=0
  while true; do
    ASAN_OPTIONS=detect_leaks=1 "$build/fuzz/fuzz_$target" "${options[@]}" "$build/corpus/$target" >>"$log" 2>&1
    status=$?
    runs=$((runs + $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || echo 0)))
    cpu=$((($(children_cpu_ticks) - cpu_before) / $(getconf CLK_TCK)))
    [ "$status" -ne 0 ] || [ "$cpu" -ge "${CPU_SECONDS:-0}" ] && break
    echo "== $target: ${cpu} CPU seconds so far"
    echo "-- again" >>"$log"
  done
  elapsed=$(($(date +%s) - started))
  # Coverage (libFuzzer's count of covered edges) at the first start on the seed corpus and at the end.
  cov_start=$(grep -m1 -o 'INITED cov: [0-9]*' "$log" | grep -o '[0-9]*$')
  cov_end=$(grep -o ' cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$')
  if [ -n "${MERGE:-}" ] && [ "$status" -eq 0 ]; then
    # Only what the campaign added beyond the seeds is kept: the seeds are made again from the committed
    # ones and the shared data at every run, and the shared files must not be copied into the repository.
    kept="$here/fuzz/corpus/$target"
    seeds="$build/seeds/$target"
    merged=$(mktemp -d)
    cp -r "$seeds/." "$merged/"
    [ -d "$kept" ] && cp -r "$kept/." "$merged/"
    "$build/fuzz/fuzz_$target" -merge=1 -max_len="${max_len[$target]:-8192}" "$merged" "$build/corpus/$target" \
      >>"$log" 2>&1
    mkdir -p "$kept"
    for input in "$merged"/*; do
      name=$(basename "$input")
      [ -e "$seeds/$name" ] || [ -e "$kept/$name" ] || cp "$input" "$kept/"
    done
    rm -rf "$merged"
  fi
  found=$(find "$findings" -maxdepth 1 -type f -newer "$marker" \
             \( -name 'crash-*' -o -name 'timeout-*' -o -name 'oom-*' -o -name 'leak-*' -o -name 'slow-unit-*' \) | wc -l)
  rm -f "$marker"
  total_findings=$((total_findings + found))
  [ "$status" -ne 0 ] && grep -m3 -E 'ERROR|broken invariant|runtime error' "$log"
  summary+=("$(printf '%-18s runs %10s  seconds %5s  CPU seconds %5s  coverage %5s -> %5s  findings %s (exit %s)' \
    "$target" "${runs:-?}" "$elapsed" "$cpu" "${cov_start:-?}" "${cov_end:-?}" "$found" "$status")")
done

echo
echo "Fuzzing summary (logs in $build/logs, findings in $build/findings):"
printf '  %s\n' "${summary[@]}"
[ "$total_findings" -eq 0 ]
