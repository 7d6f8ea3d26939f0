#!/usr/bin/env bash
# Installs the Debian packages the build needs (only those missing), then configures
# and builds one preset, or only the named targets of it.
# Usage: scripts/setup.sh [preset [target...]]   (default: release, every target)
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-release}"
targets=()
[ $# -gt 1 ] && targets=(--target "${@:2}")

packages=(
  build-essential cmake ninja-build pkg-config python3
  nlohmann-json3-dev libglm-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libepoxy-dev libstb-dev libgl1-mesa-dri libegl1 libegl-mesa0 libgbm1
  libbox2d-dev
  libopenal-dev libopenal1 libopenal-data
  fonts-dejavu-core
  libenet-dev libcpp-httplib-dev libmicrohttpd-dev libsodium-dev
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)" "${targets[@]}"
