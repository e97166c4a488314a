#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR under an unusual prefix and checks what was installed: the
# desktop entry and the metainfo validate, the icons are there, the engine manifest names installed files
# that node runs, and the installed programs work from another folder (the window under a virtual
# display, through the window smoke test).
# Usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
prefix=/opt/quorvel-test
DESTDIR="$stage" cmake --install "$build" --prefix "$prefix" >/dev/null
root="$stage$prefix"
app_id=org.quorvel.Gui

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Nothing may be installed outside the prefix.
outside=$(cd "$stage" && find . -mindepth 1 -maxdepth 2 ! -path ./opt ! -path ./opt/quorvel-test)
[ -z "$outside" ] || fail "installed outside the prefix: $outside"

desktop-file-validate "$root/share/applications/$app_id.desktop"
grep -qx 'MimeType=application/x-chess-pgn;x-scheme-handler/qvgui;' "$root/share/applications/$app_id.desktop" ||
  fail "the desktop entry does not declare the PGN and link types"
appstreamcli validate --no-net --pedantic "$root/share/metainfo/$app_id.metainfo.xml"

for size in 16 22 24 32 48 64 128 256 512; do
  icon="$root/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
  # The PNG header holds the width and height as big-endian numbers at bytes 16 and 20.
  read -r width height < <(od -An -tu1 -j16 -N8 "$icon" |
    awk '{ print $1*16777216 + $2*65536 + $3*256 + $4, $5*16777216 + $6*65536 + $7*256 + $8 }')
  [ "$width" = "$size" ] && [ "$height" = "$size" ] || fail "$icon is ${width}x${height}"
done
[ -s "$root/share/icons/hicolor/scalable/apps/$app_id.svg" ] || fail "no scalable icon"

# The manifest names the installed copies, relative to its own folder, and node runs them.
engine="$root/share/quorvel-gui/engine"
node - "$engine/engine.json" <<'JS'
const fs = require('fs'), path = require('path');
const file = process.argv[2];
const manifest = JSON.parse(fs.readFileSync(file, 'utf8'));
for (const build of [manifest, manifest.fallback]) {
  for (const key of ['file', 'wasm']) {
    if (path.isAbsolute(build[key])) throw new Error(`${key} is not relative: ${build[key]}`);
    const target = path.join(path.dirname(file), build[key]);
    if (!fs.statSync(target).isFile()) throw new Error(`missing ${target}`);
  }
}
JS
# Started from the root folder, the way the program starts it: "uci", then "isready" must be answered.
(cd / && node - "$engine/engine.json" <<'JS') || fail "the installed engine does not answer"
const { spawn } = require('child_process'), path = require('path');
const file = process.argv[2];
const manifest = require(file);
const engine = spawn(manifest.runner, [path.join(path.dirname(file), manifest.fallback.file)]);
const timer = setTimeout(() => { engine.kill(); process.exit(1); }, 120000);
let seen = '';
engine.stdout.on('data', (chunk) => {
  seen += chunk;
  if (/^readyok$/m.test(seen)) { clearTimeout(timer); engine.kill(); process.exit(0); }
});
engine.stdin.write('uci\nisready\n');
JS

# The programs from another folder, with nothing of the build tree in reach.
elsewhere="$stage/elsewhere"
mkdir -p "$elsewhere"
cd "$elsewhere"
"$root/games/quorvel-gui" --version | grep -q '^Quorvel GUI ' || fail "quorvel-gui --version"
"$root/games/quorvel" san 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1' e2e4 e7e5 |
  grep -q '1\. e4 e5' || fail "quorvel san"
"$here/../window/smoke.sh" "$root/games/quorvel-gui"
