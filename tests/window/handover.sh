#!/usr/bin/env bash
# A second start hands its PGN file to the window already open: on a private session bus and a virtual
# display, the window opens, a second start names a file relative to its own folder and ends at once,
# and the file's game becomes the window's game in progress (as stored when the window is closed).
# Usage: handover.sh QUORVEL_GUI
set -euo pipefail
program=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/data" "$work/elsewhere"
printf '[Event "Consegna"]\n[White "Ada Rossi"]\n\n1. e4 c5 2. Nf3 *\n' >"$work/elsewhere/partita.pgn"
export XDG_DATA_HOME="$work/data" PROGRAM="$program" WORK="$work"
export NO_AT_BRIDGE=1
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

dbus-run-session -- xvfb-run -a -s "-screen 0 1400x1000x24" bash -c '
  set -u
  "$PROGRAM" >"$WORK/first.log" 2>&1 &
  first=$!
  owned=no
  for _ in $(seq 1 300); do
    if gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
         --method org.freedesktop.DBus.NameHasOwner org.quorvel.Gui 2>/dev/null | grep -q true; then
      owned=yes; break
    fi
    sleep 0.2
  done
  [ "$owned" = yes ] || { echo "FAIL: the window never took its name on the bus"; cat "$WORK/first.log"; exit 1; }
  (cd "$WORK/elsewhere" && timeout 60 "$PROGRAM" partita.pgn) || { echo "FAIL: the second start failed"; exit 1; }
  kill -0 "$first" || { echo "FAIL: the window ended"; exit 1; }
  # The import waits for the page; the autosave follows it.
  for _ in $(seq 1 300); do
    grep -rqs "Ada Rossi" "$XDG_DATA_HOME" && break
    sleep 0.3
  done
  kill -TERM "$first"
  wait "$first" || true
  grep -rqs "Ada Rossi" "$XDG_DATA_HOME" || { echo "FAIL: the handed-over game is not the game in progress"; cat "$WORK/first.log"; exit 1; }
'
