#!/usr/bin/env bash
# The window's children hold none of its descriptors: the web processes get nothing of ours (engine
# pipes, the data folder's lock, stored files, the display connection), and the engine child gets its
# standard input, output and error and nothing else of ours.
# Usage: descriptors.sh QUORVEL_GUI
set -euo pipefail
program=$1
if [ -z "${QUORVEL_ON_VIRTUAL_DISPLAY:-}" ]; then
  exec env QUORVEL_ON_VIRTUAL_DISPLAY=1 xvfb-run -a -s "-screen 0 1400x1000x24" "$0" "$@"
fi
# Whatever this script inherited stays out of the window, so that all it holds is its own.
for inherited in /proc/$$/fd/*; do
  fd=${inherited##*/}
  [ "$fd" -gt 2 ] && eval "exec $fd>&-" 2>/dev/null || true
done
data=$(mktemp -d)
pid=
finish() {
  if [ -n "$pid" ]; then
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  rm -rf "$data"
}
trap finish EXIT

ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" XDG_DATA_HOME="$data" "$program" &
pid=$!

# Children of the window whose command line matches.
children() { pgrep -P "$pid" -f "$1" || true; }

# The web processes and the engine appear once the page has drawn (the engine follows the first drawing).
for _ in $(seq 1200); do
  web=$(children 'WebKit(Web|Network)Process')
  engine=$(children 'stockfish')
  [ -n "$web" ] && [ -n "$engine" ] && [ "$(wc -w <<<"$web")" -ge 2 ] && break
  kill -0 "$pid" 2>/dev/null || { echo "the window ended before its children started"; exit 1; }
  sleep 0.1
done
if [ -z "$web" ] || [ -z "$engine" ]; then
  echo "no web process or engine after 120 s (web: ${web:-none}, engine: ${engine:-none})"
  exit 1
fi
# Whatever the engine's start opens settles first.
sleep 1

# "FD TARGET" per open descriptor of a process.
descriptors() {
  local fd
  for fd in /proc/"$1"/fd/*; do
    printf '%s %s\n' "${fd##*/}" "$(readlink "$fd" 2>/dev/null || true)"
  done
}

# Pipes and sockets are the same object in two processes only when one inherited it from the other; files
# in the data folder are ours whoever holds them.
# The window's standard streams are what it was given, and its children share them on purpose.
ours=$(descriptors "$pid" | awk '$1 > 2 && $2 ~ /^(pipe|socket):/ {print $2}' | sort -u)
shared_with_us() {
  local from=$1 holder=$2
  while read -r fd target; do
    [ "$fd" -ge "$from" ] || continue
    if grep -qxF -- "$target" <<<"$ours" || [[ "$target" == "$data"/quorvel-gui/* ]]; then
      echo "$holder holds descriptor $fd -> $target of the window"
    fi
  done < <(descriptors "$3")
}

report="$data/leaks"
: >"$report"
for child in $web; do
  shared_with_us 0 "$(tr '\0' ' ' </proc/"$child"/cmdline | cut -c1-60)" "$child" >>"$report"
done
# The engine's standard streams are its pipes to the window; anything above them is not meant for it.
web_objects=$(for w in $web; do descriptors "$w"; done | awk '$2 ~ /^(pipe|socket):/ {print $2}' | sort -u)
for child in $engine; do
  shared_with_us 3 "the engine ($child)" "$child" >>"$report"
  while read -r fd target; do
    if [ "$fd" -ge 3 ] && grep -qxF -- "$target" <<<"$web_objects"; then
      echo "the engine holds descriptor $fd -> $target of a web process" >>"$report"
    fi
  done < <(descriptors "$child")
done
if [ -s "$report" ]; then
  cat "$report"
  exit 1
fi
echo "no descriptor of the window in its children ($(wc -w <<<"$web") web processes, engine $engine)"
