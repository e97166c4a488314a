#!/usr/bin/env bash
# Starts the window COUNT times under one virtual display, then serve mode COUNT times, each start with a
# data folder of its own: every start must reach ready in bounded time (the window: its page reported
# ready; serve mode: the page is served), or the test fails and says which start froze.
# Usage: many_starts.sh QUORVEL_GUI COUNT
set -euo pipefail
program=$1
count=${2:-200}
if [ -z "${QUORVEL_ON_VIRTUAL_DISPLAY:-}" ]; then
  exec env QUORVEL_ON_VIRTUAL_DISPLAY=1 xvfb-run -a -s "-screen 0 1400x1000x24" "$0" "$@"
fi
# A start that is not ready by then froze; the outer limit also covers a main loop that stopped turning
# (which would never run the program's own time-out).
ready_within=30
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

froze=0
for run in $(seq "$count"); do
  data="$work/window-$run"
  mkdir "$data"
  # timeout puts the program in a group of its own and kills the group: the web processes go too.
  if ! XDG_DATA_HOME="$data" timeout -s KILL $((ready_within + 5)) \
      "$program" --smoke --smoke-timeout-ms $((ready_within * 1000)) >"$work/out" 2>"$work/err" ||
      ! grep -q "pronto in" "$work/out"; then
    echo "window start $run of $count was not ready within ${ready_within} s:"
    cat "$work/out" "$work/err"
    froze=$((froze + 1))
  fi
  rm -rf "$data"
done

for run in $(seq "$count"); do
  data="$work/serve-$run"
  mkdir "$data"
  XDG_DATA_HOME="$data" setsid "$program" --serve --port 0 >"$work/out" 2>"$work/err" &
  pid=$!
  address=
  for _ in $(seq $((ready_within * 10))); do
    address=$(grep -o 'http://[^ ]*' "$work/out" || true)
    [ -n "$address" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$address" ] || ! curl -sf --max-time "$ready_within" -o /dev/null "$address"; then
    echo "serve start $run of $count was not ready within ${ready_within} s:"
    cat "$work/out" "$work/err"
    froze=$((froze + 1))
  fi
  kill -TERM "$pid" 2>/dev/null || true
  # Bounded as well: a program deaf to SIGTERM is a frozen one.
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    echo "serve start $run of $count did not end within 10 s of SIGTERM"
    kill -KILL -- -"$pid" 2>/dev/null || true
    froze=$((froze + 1))
  fi
  wait "$pid" 2>/dev/null || true
  rm -rf "$data"
done

if [ "$froze" -gt 0 ]; then
  echo "$froze of $((2 * count)) starts froze"
  exit 1
fi
echo "$count window starts and $count serve starts, all ready"
