#!/usr/bin/env bash
# Installs every build and test dependency on Debian 12: apt packages that are missing, then the npm
# packages pinned by package-lock.json. Idempotent and quiet; safe to run before every build.
# --fuzz also installs clang with libFuzzer and the sanitizer runtimes (for `make fuzz`).
# --bench also installs valgrind (bench/move_work.sh counts calls with callgrind).
set -euo pipefail

here=$(cd "$(dirname "$0")/../.." && pwd)
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

apt_packages=(
  build-essential cmake ninja-build pkg-config git ca-certificates
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libbrotli-dev libicu-dev nlohmann-json3-dev libsqlite3-dev parallel
  clang-format librsvg2-bin librsvg2-dev libcairo2-dev libgif-dev glib-networking
  libgtk-3-dev libwebkit2gtk-4.1-dev libsoup-3.0-dev
  xvfb xauth chromium fonts-dejavu-core fonts-symbola
  stockfish
  desktop-file-utils appstream dbus-daemon libglib2.0-bin dpkg-dev
)
if [ "${1:-}" = "--fuzz" ]; then apt_packages+=(clang libclang-rt-14-dev); fi
if [ "${1:-}" = "--bench" ]; then apt_packages+=(valgrind); fi
if ! command -v node >/dev/null 2>&1; then apt_packages+=(nodejs); fi
if ! command -v npm >/dev/null 2>&1; then apt_packages+=(npm); fi

missing=()
for pkg in "${apt_packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# npm packages: reinstall only when the lock file changed since the last install.
cd "$here"
stamp=node_modules/.quorvel-lock-stamp
if [ ! -f "$stamp" ] || ! cmp -s package-lock.json "$stamp"; then
  echo "installing npm packages"
  npm ci --no-audit --no-fund --loglevel=error >/dev/null
  cp package-lock.json "$stamp"
fi
