#!/usr/bin/env bash
# The real window under a virtual display: exits 0 once the page reported ready.
# Usage: smoke.sh QUORVEL_GUI
set -euo pipefail
program=$1
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
XDG_DATA_HOME="$data" xvfb-run -a -s "-screen 0 1400x1000x24" "$program" --smoke --smoke-timeout-ms 60000
