#!/usr/bin/env bash
# The real window under a virtual display: exits 0 once the page reported ready.
# Usage: smoke.sh QUORVEL_GUI
set -euo pipefail
program=$1
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
# In a sanitizer build, leak checking is left out here: the toolkit's libraries (fontconfig, GTK, the
# web view's JavaScript engine) keep caches they never free. The core's own code is checked for leaks by
# the unit tests.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" XDG_DATA_HOME="$data" xvfb-run -a -s "-screen 0 1400x1000x24" "$program" --smoke --smoke-timeout-ms 60000
